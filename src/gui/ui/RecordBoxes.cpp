/*
 * Helpers the record windows share: memo boxes whose lines come from SplitDataLines and are
 * written back joined by newlines, and LookUpIntoBoxes, which fills the name and address from an
 * HMRC lookup.
 */
#include "gui/ui/RecordBoxes.h"

#include "records/Session.h"
#include "ui/VrnLookup.h"

#include <QLineEdit>
#include <QPlainTextEdit>

QPlainTextEdit* NewMemo(QWidget* parent, const QString& name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    return memo;
}

QStringList MemoLines(const QPlainTextEdit* memo)
{
    return SplitDataLines(memo->toPlainText());
}

void SetMemoLines(QPlainTextEdit* memo, const QStringList& lines)
{
    memo->setPlainText(lines.join(QLatin1Char('\n')));
}

// A name already typed is kept, and only a blank one takes HMRC's name. The address memo is always
// replaced. On failure, focus returns to the number box.
bool LookUpIntoBoxes(TSession& ASession, QLineEdit* AVrnEdit, QLineEdit* ANameEdit,
                     QPlainTextEdit* AAddressMemo)
{
    TVrnLookup found;
    if (!LookUpVrn(ASession, AVrnEdit->text(), found)) {
        AVrnEdit->setFocus();
        return false;
    }
    if (ANameEdit->text().trimmed().isEmpty())
        ANameEdit->setText(found.Name);
    SetMemoLines(AAddressMemo, found.AddressLines);
    return true;
}
