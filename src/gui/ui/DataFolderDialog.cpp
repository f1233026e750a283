#include "gui/ui/DataFolderDialog.h"

#include "app/Global.h"
#include "app/Hints.h"
#include "app/Messages.h"
#include "gui/ui/SettingsDialogParts.h"
#include "ui/DataFolderSwitch.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TDataFolderDialog::TDataFolderDialog(TSession& ASession, QWidget* owner) : QDialog(owner), m_session(ASession)
{
    setObjectName(QStringLiteral("DataFolderDialog"));
    setWindowTitle(QStringLiteral(" Data Folder"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* group = new QGroupBox(QStringLiteral(" Path and Name "), this);
    group->setObjectName(QStringLiteral("PathGroup"));
    FolderEdit = new QLineEdit(m_session.DataFolder(), group);
    FolderEdit->setObjectName(QStringLiteral("FolderEdit"));
    FolderEdit->setToolTip(GetHint(QStringLiteral("PathNameEditBox")));
    FolderEdit->setMinimumWidth(360);
    FolderEdit->setAccessibleName(QStringLiteral("Data folder"));
    FolderFind = MakeSettingsButton(group, QStringLiteral("Find"), QStringLiteral("FolderFind"),
                                    QStringLiteral("FindButtonDataFolder"));
    FolderFind->setAccessibleName(QStringLiteral("Find folder"));
    auto* row = new QHBoxLayout(group);
    row->addWidget(FolderEdit, 1);
    row->addWidget(FolderFind);

    LayOutSettingsDialog(this, {group}, QStringLiteral("DataFolder"), ButtonOk, ButtonCancel);

    ChooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Select Folder"), start);
    };
    connect(FolderFind, &QPushButton::clicked, this, &TDataFolderDialog::FolderFindClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TDataFolderDialog::ButtonOkClick);

    FinishSettingsDialog(this, qobject_cast<QWidget*>(MainWindowOrActive()));
}

void TDataFolderDialog::FolderFindClick()
{
    const QString picked = ChooseFolder(FolderEdit->text());
    if (!picked.isEmpty())
        FolderEdit->setText(QDir::toNativeSeparators(picked));
}

void TDataFolderDialog::ButtonOkClick()
{
    if (DataFolderTextAcceptable(FolderEdit->text())) {
        accept();
        return;
    }
    ShowMessageBox(QStringLiteral("Folder not found."), TMsgKind::Warning, TMsgButtons::Ok, TModalResult::Ok,
                   this);
}

QString TDataFolderDialog::Folder() const
{
    return FolderEdit->text();
}

bool ChangeDataFolder(TSession& ASession, QWidget* owner)
{
    TDataFolderDialog dialog(ASession, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return SwitchDataFolder(ASession, dialog.Folder()) == TDataFolderSwitch::Switched;
}
