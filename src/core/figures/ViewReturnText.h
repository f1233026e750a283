#pragma once

#include "figures/BoxFigures.h"
#include "records/Session.h"
#include "vendor/WWWQuillon.h"

#include <QString>
#include <array>
#include <optional>

// What the submitted-return view shows, as the texts of its labels; the print, e-mail and copy
// outputs are built from these alone.
struct TViewedReturn
{
    QString clientLabel; // the business heading
    QString vrnLine;     // "VAT Registration Number: ..." (with the agent when there is one)
    QString periodFrom;  // dd/mm/yyyy
    QString periodTo;
    std::array<QString, kBoxCount> figures; // as shown, blank when not fetched
    QString payReclaim;                     // the pay/reclaim label's text, trailing spaces included
    TWWW_Receipt receipt;
};

// A "yyyy-mm-dd" period date as the windows show it (dd/mm/yyyy); the text itself when it is not one.
QString ShownPeriodDate(const QString& AApiDate);

// The VAT number line and the period, joined by `ASeparator` (". " on one line, CR LF in text).
QString BuildPeriodLine(const TViewedReturn& AReturn, const QString& ASeparator);

// "VAT Return Submission. " and the period line on one line: the mail subject and the print title.
QString ReturnTitle(const TViewedReturn& AReturn);

// The return and its receipt as plain text with CR LF line ends.
QString BuildReturnText(const TViewedReturn& AReturn);

// "mailto:" with the subject and the text as body. Both are percent-encoded whole (not only the
// line ends), so no name or figure ("&", "#", "%", non-ASCII) can change what the address says.
QString BuildReturnMailAddress(const TViewedReturn& AReturn);

// A box figure as HMRC wrote it, shown with thousands separators: 2 decimals for boxes 1 to 5,
// none for boxes 6 to 9. A text that is not a number raises EQuillonError.
QString ShownReturnFigure(TVatBox ABox, const QString& AHmrcText);

// The receipt of one filed return as the business store keeps it, if it does.
std::optional<TWWW_Receipt> KeptReceipt(const TSession& ASession, const QString& APeriodKey);

// The receipt of one filed return: the business store's copy, else the vendor's archive (with the
// account of the settings; a failure of the archive is told), else the no-receipt window and false
// with `AReceipt` left blank.
bool LookUpReceipt(TSession& ASession, const QString& AVrn, const QString& APeriodKey,
                   TWWW_Receipt& AReceipt);

// The window that says the receipt is nowhere to be found.
void ShowNoReceiptWindow();
