#pragma once

#include "BoxFigures.h"
#include "hmrc/Submission.h"

#include <QList>
#include <QObject>
#include <QString>
#include <array>

// What the submit-return window decides and says, apart from its widgets.

// The kinds of figures file by name (compared ignoring case) for a file that exists: ".csv",
// ".txt", and the workbooks ".xls", ".xlsm", ".xlsx".
bool IsCsvFile(const QString& AFileName);
bool IsTxtFile(const QString& AFileName);
bool IsSpreadsheetFile(const QString& AFileName);
// One of the three: a file the window can import.
bool IsFiguresFile(const QString& AFileName);

// The invalid-file window, for a picked or dropped file of another kind.
void ShowInvalidFiguresFile();

// The message line when the mouse is over no box row (or the row has no message).
QString SubmitDefaultMessage();

// The legend under the boxes: runs of text, each black, red or orange, in up to two lines.
enum class TLegendColour { Black, Red, Orange };
struct TLegendRun
{
    QString text;
    TLegendColour colour;
};
QList<QList<TLegendRun>> LegendLines(const TVatBoxSet& AErrors, const TVatBoxSet& AWarnings);

// The declaration window's texts.
QString DeclarationWarningText(bool ANilReturn);
QString DeclarationText(bool AAgent);

// The obligation a return is filed for, as its row gives it (HMRC's "yyyy-mm-dd" dates).
struct TObligationToFile
{
    QString periodKey;
    QString start;
    QString end;
};

// Files the return of the selected business once the user has declared: tokens read afresh, the
// nine boxes as shown, HMRC's receipt stored with the business (a receipt that could not be stored
// is told); then the receipt is lodged with the vendor's archive under the account of the settings
// (its failures are reported and do not undo the filing). A success once HMRC has the return, for
// ShowReturnSubmitted; HMRC's failure otherwise, for ReportFailure. A transport failure before
// HMRC answered raises EQuillonError.
TOutcome<TFiledReturn> FileReturn(TSession& ASession, const TObligationToFile& AObligation,
                                  const std::array<QString, kBoxCount>& ABoxesShown,
                                  const QString& APeriodFromShown, const QString& APeriodToShown);

// " VAT Return Submitted", centred on ACentreOn.
void ShowReturnSubmitted(QObject* ACentreOn);
