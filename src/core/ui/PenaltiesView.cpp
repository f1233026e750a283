/*
 * Turns the penalties and financial-details answers into report sections made of lines and an
 * optional table, then renders any list of sections as plain text or HTML. BuildPenaltiesView runs
 * SubmissionSection and PaymentSection, and each fills its own section while also writing facts
 * onto the shared view: the late-submission flag, points, threshold and payment references.
 * BuildFinancialSection makes one section for a charge reference. Small helpers turn the answers'
 * texts into shown ones: money with a pound sign and two decimals, percentages, dates and
 * hyphenated words made readable.
 */
#include "PenaltiesView.h"

#include "figures/FigureFormat.h"
#include "figures/ViewReturnText.h"

#include <cmath>

namespace {

// Date treats this text like an empty one and shows it blank.
const QString kNoDate = QStringLiteral("9999-12-31");

// An empty text stays empty. A text that ParseFigure cannot read (NaN) is shown as given, without
// the pound sign; otherwise the amount gets a pound sign and two decimals.
QString Money(const QString& AText)
{
    if (AText.isEmpty())
        return QString();
    const long double amount = ParseFigure(AText);
    return std::isnan(amount) ? AText : QStringLiteral("£") + FormatFigure(amount, 2);
}

QString Percent(const QString& AText)
{
    return AText.isEmpty() ? QString() : AText + QLatin1Char('%');
}

QString Date(const QString& AText)
{
    return AText.isEmpty() || AText == kNoDate ? QString() : ShownPeriodDate(AText);
}

// Either end may be blank on its own; only when both are empty is the result empty rather than "
// to ".
QString Period(const QString& AFrom, const QString& ATo)
{
    if (AFrom.isEmpty() && ATo.isEmpty())
        return QString();
    return QStringLiteral("%1 to %2").arg(Date(AFrom), Date(ATo));
}

// "late-payment" words as HMRC spells them, made readable: "appeal-upheld" -> "Appeal upheld".
QString Words(QString AText)
{
    // Every hyphen becomes a space and only the first letter is raised; the rest keep their case.
    AText.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!AText.isEmpty())
        AText[0] = AText[0].toUpper();
    return AText;
}

// Each appeal is shown as "Status (Level)" and the appeals are joined with "; "; with no appeals
// the text is empty.
QString Appeals(const std::vector<TAppealInformation>& AAppeals)
{
    QStringList texts;
    for (const TAppealInformation& a : AAppeals)
        texts << QStringLiteral("%1 (%2)").arg(Words(a.appealStatus), Words(a.appealLevel));
    return texts.join(QStringLiteral("; "));
}

// Two categories get their own wording; any other goes through Words.
QString Category(const QString& ACategory)
{
    if (ACategory == QLatin1String("threshold"))
        return QStringLiteral("Point, threshold reached");
    if (ACategory == QLatin1String("charge"))
        return QStringLiteral("Point with charge");
    return Words(ACategory);
}

// Any status other than inactive is shown through Words. Inactive shows as Expired, with the
// reason in lower case when given: "appeal-upheld" gives "Expired (appeal upheld)".
QString LspStatus(const TLateSubmissionPenaltyDetail& AD)
{
    if (AD.penaltyStatus != QLatin1String("inactive"))
        return Words(AD.penaltyStatus);
    return AD.expiryReason.isEmpty() ? QStringLiteral("Expired")
                                     : QStringLiteral("Expired (%1)").arg(Words(AD.expiryReason).toLower());
}

// Only when late-submission data is present does this set the view's flag, points and threshold;
// otherwise it leaves them as they are and gives a single line.
TReportSection SubmissionSection(const TPenalties& APenalties, TPenaltiesView& AView)
{
    TReportSection section;
    section.heading = QStringLiteral("Late submission");
    if (!APenalties.lateSubmissionPenalty) {
        section.lines << QStringLiteral("No late submission penalties in the last 24 months.");
        return section;
    }
    const TLateSubmissionPenalty& lsp = *APenalties.lateSubmissionPenalty;
    AView.lateSubmissions = true;
    AView.activePoints = lsp.summary.activePenaltyPoints;
    AView.threshold = lsp.summary.regimeThreshold;
    section.lines
        << QStringLiteral("Penalty points: %1").arg(PointsText(AView.activePoints, AView.threshold));
    if (lsp.summary.inactivePenaltyPoints > 0)
        section.lines << QStringLiteral("Expired points: %1").arg(lsp.summary.inactivePenaltyPoints);
    // A threshold of 0 is never treated as reached.
    if (AView.threshold > 0 && AView.activePoints >= AView.threshold)
        section.lines << QStringLiteral(
            "The threshold is reached: each further late return brings a charge.");
    if (const QString wiped = Date(lsp.summary.periodOfComplianceAchievement); !wiped.isEmpty())
        section.lines << QStringLiteral("If every return is filed on time, the points will be removed on %1.")
                             .arg(wiped);
    // An amount that parses to zero gives no line. An unreadable amount parses to NaN, which
    // differs from 0, so it is shown as given.
    if (!lsp.summary.penaltyChargeAmount.isEmpty() && ParseFigure(lsp.summary.penaltyChargeAmount) != 0)
        section.lines
            << QStringLiteral("Late submission charges: %1").arg(Money(lsp.summary.penaltyChargeAmount));
    if (APenalties.totalisations && !APenalties.totalisations->lateSubmissionPenaltyTotalValue.isEmpty())
        section.lines << QStringLiteral("Late submission charges unpaid: %1")
                             .arg(Money(APenalties.totalisations->lateSubmissionPenaltyTotalValue));
    // Only details with a charge reference get a charge line; every detail still gets table rows
    // below.
    for (const TLateSubmissionPenaltyDetail& d : lsp.details) {
        if (d.chargeReference.isEmpty())
            continue;
        QString line = QStringLiteral("Charge %1: %2").arg(d.chargeReference, Money(d.chargeAmount));
        if (!d.chargeOutstandingAmount.isEmpty())
            line += QStringLiteral(", %1 outstanding").arg(Money(d.chargeOutstandingAmount));
        if (!d.chargeDueDate.isEmpty())
            line += QStringLiteral(", due %1").arg(Date(d.chargeDueDate));
        section.lines << line;
    }
    // With no details the headers stay empty, which both renderers read as no table.
    if (lsp.details.empty())
        return section;
    section.table.headers =
        QStringList{QStringLiteral("Point"),   QStringLiteral("Kind"),     QStringLiteral("Period"),
                    QStringLiteral("Due"),     QStringLiteral("Received"), QStringLiteral("Status"),
                    QStringLiteral("Expires"), QStringLiteral("Appeal")};
    for (const TLateSubmissionPenaltyDetail& d : lsp.details) {
        // Several late returns in one month share a point: one line each.
        std::vector<TLateSubmission> late = d.lateSubmissions;
        // A point with no late returns still gets one row, with blank period and due columns and
        // Received reading "Not received".
        if (late.empty())
            late.push_back({});
        for (const TLateSubmission& s : late) {
            // A penalty order of "NA" shows blank.
            section.table.rows << QStringList{
                d.penaltyOrder == QLatin1String("NA") ? QString() : d.penaltyOrder,
                Category(d.penaltyCategory),
                Period(s.taxPeriodStartDate, s.taxPeriodEndDate),
                Date(s.taxPeriodDueDate),
                s.returnReceiptDate.isEmpty() ? QStringLiteral("Not received") : Date(s.returnReceiptDate),
                LspStatus(d),
                Date(d.penaltyExpiryDate),
                Appeals(d.appealInformation)};
        }
    }
    return section;
}

// The latePaymentPenalty2Days text wins when given. Otherwise the count runs from the due date to
// the latest clearing: due on the 7th and cleared on the 22nd gives 15. If either date is missing
// or not ISO, the result is blank.
QString LppDays(const TLatePaymentPenaltyDetail& AD)
{
    if (!AD.latePaymentPenalty2Days.isEmpty())
        return AD.latePaymentPenalty2Days;
    const QDate due = QDate::fromString(AD.principalChargeDueDate, Qt::ISODate);
    const QDate paid = QDate::fromString(AD.principalChargeLatestClearing, Qt::ISODate);
    return due.isValid() && paid.isValid() ? QString::number(due.daysTo(paid)) : QString();
}

// The non-empty rates are kept in a fixed order (lower, higher, then the second penalty's
// percentage) and joined with " + ", e.g. "2% + 2%".
QString LppRate(const TLatePaymentPenaltyDetail& AD)
{
    QStringList rates;
    for (const QString* rate :
         {&AD.latePaymentPenalty1LowerRatePercentage, &AD.latePaymentPenalty1HigherRatePercentage,
          &AD.latePaymentPenalty2Percentage})
        if (!rate->isEmpty())
            rates << Percent(*rate);
    return rates.join(QStringLiteral(" + "));
}

QString TimeToPay(const std::vector<TTimeToPay>& AArrangements)
{
    QStringList texts;
    for (const TTimeToPay& t : AArrangements)
        texts << Period(t.timeToPayStartDate, t.timeToPayEndDate);
    return texts.join(QStringLiteral("; "));
}

// The totals lines come first and stay even when there are no details, so they can sit above the
// no-penalties line.
TReportSection PaymentSection(const TPenalties& APenalties, TPenaltiesView& AView)
{
    TReportSection section;
    section.heading = QStringLiteral("Late payment");
    if (const auto& t = APenalties.totalisations) {
        const std::pair<const char*, const QString*> totals[] = {
            {"VAT paid late", &t->penalisedPrincipalTotal},
            {"Late payment penalties posted", &t->latePaymentPenaltyPostedTotal},
            {"Late payment penalties estimated, not yet charged", &t->latePaymentPenaltyEstimateTotal}};
        for (const auto& [caption, value] : totals)
            if (!value->isEmpty())
                section.lines << QStringLiteral("%1: %2").arg(QLatin1String(caption), Money(*value));
    }
    if (!APenalties.latePaymentPenalty || APenalties.latePaymentPenalty->details.empty()) {
        section.lines << QStringLiteral("No late payment penalties in the last 24 months.");
        return section;
    }
    section.table.headers =
        QStringList{QStringLiteral("Penalty"), QStringLiteral("Period"),      QStringLiteral("VAT due"),
                    QStringLiteral("Days"),    QStringLiteral("Rate"),        QStringLiteral("Accruing"),
                    QStringLiteral("Posted"),  QStringLiteral("Outstanding"), QStringLiteral("Status"),
                    QStringLiteral("Appeal"),  QStringLiteral("Time to pay"), QStringLiteral("Reference")};
    // Days, Accruing, Posted and Outstanding are right-aligned in HTML; the indexes count from 0
    // over the twelve headers.
    section.table.rightAligned = {3, 5, 6, 7};
    for (const TLatePaymentPenaltyDetail& d : APenalties.latePaymentPenalty->details) {
        section.table.rows << QStringList{d.penaltyCategory,
                                          Period(d.principalChargeBillingFrom, d.principalChargeBillingTo),
                                          Date(d.principalChargeDueDate),
                                          LppDays(d),
                                          LppRate(d),
                                          Money(d.penaltyAmountAccruing),
                                          Money(d.penaltyAmountPosted),
                                          Money(d.penaltyAmountOutstanding),
                                          Words(d.penaltyStatus),
                                          Appeals(d.appealInformation),
                                          TimeToPay(d.timeToPay),
                                          d.penaltyChargeReference};
        // Every row's reference is recorded in detail order, including empty ones.
        AView.paymentReferences << d.penaltyChargeReference;
    }
    return section;
}

QString Escaped(const QString& AText)
{
    return AText.toHtmlEscaped();
}

} // namespace

QString PenaltiesBusinessLine(const QString& AName, const QString& AVrn)
{
    return QStringLiteral("%1 - VAT Registration Number: %2").arg(AName, AVrn);
}

// 2 and 4 give "2 of 4 points"; a threshold of 0 is printed as it is.
QString PointsText(int AActive, int AThreshold)
{
    return QStringLiteral("%1 of %2 points").arg(AActive).arg(AThreshold);
}

// Both section builders write into the same view. When none of the three parts is present, the
// submission lines are replaced by one no-penalties line, while the payment section keeps its own.
TPenaltiesView BuildPenaltiesView(const TPenalties& APenalties, const QString& ABusinessLine)
{
    TPenaltiesView view;
    view.business = ABusinessLine;
    view.submission = SubmissionSection(APenalties, view);
    view.payment = PaymentSection(APenalties, view);
    if (!APenalties.lateSubmissionPenalty && !APenalties.latePaymentPenalty && !APenalties.totalisations)
        view.submission.lines = QStringList{QStringLiteral("No penalties in the last 24 months.")};
    return view;
}

// A document without line items gives one row of its totals and interest. Otherwise each line item
// gives a row, and each of those rows repeats the document's outstanding amount.
TReportSection BuildFinancialSection(const TFinancialDetails& ADetails, const QString& AReference)
{
    TReportSection section;
    section.heading = QStringLiteral("Financial details of %1").arg(AReference);
    if (const auto& t = ADetails.totalisations) {
        const std::pair<const char*, const QString*> totals[] = {
            {"Overdue", &t->totalOverdue},
            {"Not yet due", &t->totalNotYetDue},
            {"Balance", &t->totalBalance},
            {"Credit", &t->totalCredit},
            {"Cleared", &t->totalCleared},
            {"Interest posted", &t->totalAccountPostedInterest},
            {"Interest accruing", &t->totalAccountAccruingInterest}};
        for (const auto& [caption, value] : totals)
            if (!value->isEmpty())
                section.lines << QStringLiteral("%1: %2").arg(QLatin1String(caption), Money(*value));
    }
    section.table.headers = QStringList{QStringLiteral("Charge"),
                                        QStringLiteral("Period"),
                                        QStringLiteral("Due"),
                                        QStringLiteral("Amount"),
                                        QStringLiteral("Outstanding"),
                                        QStringLiteral("Interest rate"),
                                        QStringLiteral("Interest from"),
                                        QStringLiteral("Interest posted"),
                                        QStringLiteral("Interest accruing")};
    section.table.rightAligned = {3, 4, 5, 7, 8};
    for (const TDocumentDetail& doc : ADetails.documentDetails) {
        // Missing interest totals become default values, which Money shows blank when empty.
        const TDocumentInterestTotals interest =
            doc.documentInterestTotals.value_or(TDocumentInterestTotals{});
        if (doc.lineItemDetails.empty())
            section.table.rows << QStringList{QString(),
                                              QString(),
                                              QString(),
                                              Money(doc.documentTotalAmount),
                                              Money(doc.documentOutstandingAmount),
                                              QString(),
                                              QString(),
                                              Money(interest.interestPostedAmount),
                                              Money(interest.interestAccruingAmount)};
        for (const TLineItem& item : doc.lineItemDetails) {
            const TLineItemInterest i = item.lineItemInterestDetails.value_or(TLineItemInterest{});
            section.table.rows << QStringList{item.chargeDescription,
                                              Period(item.periodFromDate, item.periodToDate),
                                              Date(item.netDueDate),
                                              Money(item.amount),
                                              Money(doc.documentOutstandingAmount),
                                              Percent(i.currentInterestRate),
                                              Date(i.interestStartDate),
                                              Money(i.interestPostedAmount),
                                              Money(i.interestAccruingAmount)};
        }
    }
    // With no rows, the whole table is cleared, headers included, so the renderers skip it and the
    // line says why.
    if (section.table.rows.isEmpty()) {
        section.table = {};
        section.lines << QStringLiteral("HMRC holds no charges under this reference.");
    }
    return section;
}

// CR LF ends every line, and each section starts after a blank line. A table prints as
// tab-separated fields under its header row; a section with empty headers prints only its lines.
QString ReportPlainText(const QString& ATitle, const QString& ASubtitle,
                        const std::vector<TReportSection>& ASections)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = ATitle + crlf + ASubtitle + crlf;
    for (const TReportSection& section : ASections) {
        text += crlf + section.heading + crlf;
        for (const QString& line : section.lines)
            text += line + crlf;
        if (!section.table.headers.isEmpty()) {
            text += section.table.headers.join(QLatin1Char('\t')) + crlf;
            for (const QStringList& row : section.table.rows)
                text += row.join(QLatin1Char('\t')) + crlf;
        }
    }
    return text;
}

// Every text is HTML-escaped, so a name holding "<" or "&" shows as typed; cells are walked by the
// row's own length, and those in rightAligned columns get align="right".
QString ReportHtml(const QString& ATitle, const QString& ASubtitle,
                   const std::vector<TReportSection>& ASections)
{
    QString html = QStringLiteral("<html><body style=\"font-size: 8pt\"><h2>%1</h2><p>%2</p>")
                       .arg(Escaped(ATitle), Escaped(ASubtitle));
    for (const TReportSection& section : ASections) {
        html += QStringLiteral("<h3>%1</h3>").arg(Escaped(section.heading));
        for (const QString& line : section.lines)
            html += QStringLiteral("<p>%1</p>").arg(Escaped(line));
        if (section.table.headers.isEmpty())
            continue;
        html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
        for (const QString& header : section.table.headers)
            html += QStringLiteral("<th>%1</th>").arg(Escaped(header));
        html += QStringLiteral("</tr>");
        for (const QStringList& row : section.table.rows) {
            html += QStringLiteral("<tr>");
            for (int i = 0; i < row.size(); ++i)
                html += QStringLiteral("<td%1>%2</td>")
                            .arg(section.table.rightAligned.contains(i) ? QStringLiteral(" align=\"right\"")
                                                                        : QString(),
                                 Escaped(row[i]));
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }
    return html + QStringLiteral("</body></html>");
}
