#include "gui/ui/InformationForm.h"

#include "app/WindowMessages.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TInformationForm::TInformationForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("InformationForm"));
    setWindowTitle(QStringLiteral(" Information"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    InformationMemo = new QPlainTextEdit(this);
    InformationMemo->setObjectName(QStringLiteral("InformationMemo"));
    InformationMemo->setReadOnly(true);
    InformationMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InformationMemo->setAccessibleName(QStringLiteral("Information"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(InformationMemo);

    FollowMainWindowHints(this);
    resize(640, 480);
    CentreForm(this, qobject_cast<const QWidget*>(MainWindow()));
}

void TInformationForm::SetInformation(const QString& AText)
{
    InformationMemo->setPlainText(AText);
}
