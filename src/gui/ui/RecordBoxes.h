#pragma once

#include "records/Session.h"

#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The boxes the business and agents windows share: memos that hold the lines of a record's comma
// text, and the Lookup button's filling of the name and address.

QPlainTextEdit* NewMemo(QWidget* parent, const QString& name);
QStringList MemoLines(const QPlainTextEdit* memo);
void SetMemoLines(QPlainTextEdit* memo, const QStringList& lines);

// Looks the number up with HMRC (both steps tell the user when they fail, and the focus goes back to
// the number); on success fills a blank name with HMRC's and replaces the address with its lines.
bool LookUpIntoBoxes(TSession& ASession, QLineEdit* AVrnEdit, QLineEdit* ANameEdit,
                     QPlainTextEdit* AAddressMemo);
