/*
 * Turns HMRC's penalty, financial-details and customer-information JSON bodies into records, and
 * fails with one readable message naming the first member that is missing or of the wrong kind. A
 * TObjectReader wraps one object and its dotted path, and shares a single error text with every
 * reader it creates for nested members. Once any of them records a fault, every later read in the
 * tree returns empty and ReadBody throws the partly filled record away. Object and Array recurse
 * into the Read functions with longer paths, such as
 * "lateSubmissionPenalty.details[2].penaltyNumber".
 */
#include "PenaltyParsing.h"

#include <functional>
#include <utility>

namespace {

// Reads the members of one object, remembering the first fault with the member's path.
class TObjectReader
{
public:
    // AError is held by reference and passed to nested readers, so a fault deep inside an item
    // stops the reads of its parents too.
    TObjectReader(const TJsonValue& AObject, QString APath, QString& AError)
        : m_object(AObject), m_path(std::move(APath)), m_error(AError)
    {
        // At the top level the path is empty, so the message reads "the body is not an object".
        if (!m_object.isObject())
            Fail(m_path.isEmpty() ? QStringLiteral("the body") : m_path, QStringLiteral("is not an object"));
    }

    // This is false after a fault in any reader sharing the error text, not only in this one.
    bool Ok() const { return m_error.isEmpty(); }

    // An absent optional member gives empty text. A member that is present but of another kind is
    // a fault even when it is optional.
    QString String(const char* AName, bool ARequired = false)
    {
        return Scalar(AName, TJsonKind::String, ARequired);
    }
    QString Number(const char* AName, bool ARequired = false)
    {
        return Scalar(AName, TJsonKind::Number, ARequired);
    }

    // A whole number of at least 0 (points and thresholds).
    int Count(const char* AName)
    {
        // Always required. A text that toInt rejects, such as "2.5", or a negative value such as
        // -1, records a fault. The parsed value is still returned, but ReadBody then drops the
        // record.
        const QString text = Number(AName, true);
        if (!Ok())
            return 0;
        bool whole = false;
        const int count = text.toInt(&whole);
        if (!whole || count < 0)
            Fail(Path(AName), QStringLiteral("is not a whole number of 0 or more"));
        return count;
    }

    // The object member AName, when there is one.
    template <typename T>
    std::optional<T> Object(const char* AName, bool ARequired, const std::function<T(TObjectReader&)>& ARead)
    {
        // An absent optional member gives no value and no fault. A fault inside the nested object
        // also gives no value, and the shared error carries it upward.
        const TJsonValue* value = Member(AName, TJsonKind::Object, ARequired);
        if (!value)
            return std::nullopt;
        TObjectReader inner(*value, Path(AName), m_error);
        T result = ARead(inner);
        if (!Ok())
            return std::nullopt;
        return result;
    }

    // The items of the array member AName, each an object.
    template <typename T>
    std::vector<T> Array(const char* AName, bool ARequired, const std::function<T(TObjectReader&)>& ARead)
    {
        std::vector<T> items;
        const TJsonValue* value = Member(AName, TJsonKind::Array, ARequired);
        // Stops at the first fault, including one recorded through the shared error by an earlier
        // item's reader. The items read so far are returned, but the fault makes the enclosing
        // read discard them.
        for (qsizetype i = 0; value && Ok() && i < value->size(); ++i) {
            // For example "lateSubmissionPenalty.details" and index 0 give the path
            // "lateSubmissionPenalty.details[0]".
            TObjectReader inner(value->at(i), QStringLiteral("%1[%2]").arg(Path(AName)).arg(i), m_error);
            // An item that is not an object has already failed in the inner constructor, so it is
            // never passed to ARead.
            if (!inner.Ok())
                break;
            items.push_back(ARead(inner));
        }
        return items;
    }

private:
    QString Path(const char* AName) const
    {
        const QString name = QString::fromLatin1(AName);
        // For example, m_path "summary" and "penaltyChargeAmount" give
        // "summary.penaltyChargeAmount".
        return m_path.isEmpty() ? name : m_path + QLatin1Char('.') + name;
    }

    void Fail(const QString& APath, const QString& AWhat)
    {
        // Only the first fault is kept; later ones would describe reads that ran on after it.
        if (m_error.isEmpty())
            m_error = APath + QLatin1Char(' ') + AWhat;
    }

    const TJsonValue* Member(const char* AName, TJsonKind AKind, bool ARequired)
    {
        // Once a fault exists, no further member is looked up, so every accessor returns its empty
        // value.
        if (!Ok())
            return nullptr;
        const TJsonValue* value = m_object.member(QString::fromLatin1(AName));
        if (!value) {
            if (ARequired)
                Fail(Path(AName), QStringLiteral("is missing"));
            return nullptr;
        }
        if (value->kind() != AKind) {
            // The table is indexed by the TJsonKind value, so its entries must follow that enum's
            // order.
            static const char* const kinds[] = {"null",   "true or false", "a number",
                                                "a text", "a list",        "an object"};
            Fail(Path(AName),
                 QStringLiteral("should be %1").arg(QLatin1String(kinds[static_cast<int>(AKind)])));
            return nullptr;
        }
        return value;
    }

    QString Scalar(const char* AName, TJsonKind AKind, bool ARequired)
    {
        const TJsonValue* value = Member(AName, AKind, ARequired);
        return value ? value->text() : QString();
    }

    const TJsonValue& m_object;
    QString m_path;
    QString& m_error;
};

TAppealInformation ReadAppeal(TObjectReader& r)
{
    TAppealInformation appeal;
    appeal.appealStatus = r.String("appealStatus", true);
    appeal.appealLevel = r.String("appealLevel", true);
    return appeal;
}

TLateSubmission ReadLateSubmission(TObjectReader& r)
{
    TLateSubmission late;
    late.lateSubmissionID = r.String("lateSubmissionID", true);
    late.taxReturnStatus = r.String("taxReturnStatus", true);
    late.taxPeriodStartDate = r.String("taxPeriodStartDate");
    late.taxPeriodEndDate = r.String("taxPeriodEndDate");
    late.taxPeriodDueDate = r.String("taxPeriodDueDate");
    late.returnReceiptDate = r.String("returnReceiptDate");
    return late;
}

// The penalty's identity, order, category, status and its creation and expiry dates are required.
// The charge members may be absent and then stay empty.
TLateSubmissionPenaltyDetail ReadLspDetail(TObjectReader& r)
{
    TLateSubmissionPenaltyDetail d;
    d.penaltyNumber = r.String("penaltyNumber", true);
    d.penaltyOrder = r.String("penaltyOrder", true);
    d.penaltyCategory = r.String("penaltyCategory", true);
    d.penaltyStatus = r.String("penaltyStatus", true);
    d.frequencyAdjustmentPointIndicator = r.String("frequencyAdjustmentPointIndicator");
    d.penaltyCreationDate = r.String("penaltyCreationDate", true);
    d.penaltyExpiryDate = r.String("penaltyExpiryDate", true);
    d.expiryReason = r.String("expiryReason");
    d.communicationsDate = r.String("communicationsDate");
    d.lateSubmissions = r.Array<TLateSubmission>("lateSubmissions", false, ReadLateSubmission);
    d.appealInformation = r.Array<TAppealInformation>("appealInformation", false, ReadAppeal);
    d.chargeReference = r.String("chargeReference");
    d.chargeAmount = r.Number("chargeAmount");
    d.chargeOutstandingAmount = r.Number("chargeOutstandingAmount");
    d.chargeDueDate = r.String("chargeDueDate");
    return d;
}

TLateSubmissionPenaltySummary ReadLspSummary(TObjectReader& r)
{
    TLateSubmissionPenaltySummary s;
    // All three counts are required, because Count always reads with ARequired true.
    s.activePenaltyPoints = r.Count("activePenaltyPoints");
    s.inactivePenaltyPoints = r.Count("inactivePenaltyPoints");
    s.periodOfComplianceAchievement = r.String("periodOfComplianceAchievement", true);
    s.regimeThreshold = r.Count("regimeThreshold");
    s.penaltyChargeAmount = r.Number("penaltyChargeAmount", true);
    return s;
}

TLateSubmissionPenalty ReadLsp(TObjectReader& r)
{
    TLateSubmissionPenalty lsp;
    // A missing summary has already recorded a fault, so the default only fills a record that is
    // then discarded.
    lsp.summary = r.Object<TLateSubmissionPenaltySummary>("summary", true, ReadLspSummary)
                      .value_or(TLateSubmissionPenaltySummary{});
    lsp.details = r.Array<TLateSubmissionPenaltyDetail>("details", true, ReadLspDetail);
    return lsp;
}

TTimeToPay ReadTimeToPay(TObjectReader& r)
{
    // A braced list evaluates its items left to right, so the start date is read, and any fault in
    // it reported, first.
    return {r.String("timeToPayStartDate"), r.String("timeToPayEndDate")};
}

TLatePaymentPenaltyDetail ReadLppDetail(TObjectReader& r)
{
    TLatePaymentPenaltyDetail d;
    // The principal charge's reference, document number, billing period and due date are required
    // alongside the penalty's category, status and posted and accruing amounts.
    d.principalChargeReference = r.String("principalChargeReference", true);
    d.penaltyCategory = r.String("penaltyCategory", true);
    d.penaltyStatus = r.String("penaltyStatus", true);
    d.penaltyAmountAccruing = r.Number("penaltyAmountAccruing", true);
    d.penaltyAmountPosted = r.Number("penaltyAmountPosted", true);
    d.penaltyAmountPaid = r.Number("penaltyAmountPaid");
    d.penaltyAmountOutstanding = r.Number("penaltyAmountOutstanding");
    d.latePaymentPenalty1LowerRateCalculationAmount =
        r.Number("latePaymentPenalty1LowerRateCalculationAmount");
    d.latePaymentPenalty1LowerRatePercentage = r.Number("latePaymentPenalty1LowerRatePercentage");
    d.latePaymentPenalty1HigherRateCalculationAmount =
        r.Number("latePaymentPenalty1HigherRateCalculationAmount");
    d.latePaymentPenalty1HigherRatePercentage = r.Number("latePaymentPenalty1HigherRatePercentage");
    d.latePaymentPenalty2Days = r.String("latePaymentPenalty2Days");
    d.latePaymentPenalty2Percentage = r.Number("latePaymentPenalty2Percentage");
    d.penaltyChargeCreationDate = r.String("penaltyChargeCreationDate");
    d.communicationsDate = r.String("communicationsDate");
    d.penaltyChargeReference = r.String("penaltyChargeReference");
    d.penaltyChargeDueDate = r.String("penaltyChargeDueDate");
    d.appealInformation = r.Array<TAppealInformation>("appealInformation", false, ReadAppeal);
    d.principalChargeDocNumber = r.String("principalChargeDocNumber", true);
    d.principalChargeBillingFrom = r.String("principalChargeBillingFrom", true);
    d.principalChargeBillingTo = r.String("principalChargeBillingTo", true);
    d.principalChargeDueDate = r.String("principalChargeDueDate", true);
    d.principalChargeLatestClearing = r.String("principalChargeLatestClearing");
    d.timeToPay = r.Array<TTimeToPay>("timeToPay", false, ReadTimeToPay);
    return d;
}

TPenaltyTotalisations ReadPenaltyTotals(TObjectReader& r)
{
    return {r.Number("lateSubmissionPenaltyTotalValue"), r.Number("penalisedPrincipalTotal"),
            r.Number("latePaymentPenaltyPostedTotal"), r.Number("latePaymentPenaltyEstimateTotal")};
}

TLatePaymentPenalty ReadLpp(TObjectReader& r)
{
    // Details are optional here, unlike in the late-submission object, so an absent member gives
    // an empty list.
    return {r.Array<TLatePaymentPenaltyDetail>("details", false, ReadLppDetail)};
}

TLineItemInterest ReadLineInterest(TObjectReader& r)
{
    TLineItemInterest i;
    i.currentInterestRate = r.Number("currentInterestRate");
    i.interestPostedAmount = r.Number("interestPostedAmount");
    i.interestAccruingAmount = r.Number("interestAccruingAmount");
    i.interestStartDate = r.String("interestStartDate");
    return i;
}

TLineItem ReadLineItem(TObjectReader& r)
{
    TLineItem item;
    item.chargeDescription = r.String("chargeDescription");
    item.periodFromDate = r.String("periodFromDate");
    item.periodToDate = r.String("periodToDate");
    item.netDueDate = r.String("netDueDate");
    item.amount = r.Number("amount");
    item.lineItemInterestDetails =
        r.Object<TLineItemInterest>("lineItemInterestDetails", false, ReadLineInterest);
    return item;
}

TDocumentInterestTotals ReadDocumentInterest(TObjectReader& r)
{
    return {r.Number("interestPostedAmount"), r.Number("interestAccruingAmount")};
}

TDocumentDetail ReadDocument(TObjectReader& r)
{
    TDocumentDetail d;
    d.postingDate = r.String("postingDate");
    d.issueDate = r.String("issueDate");
    d.documentTotalAmount = r.Number("documentTotalAmount");
    d.documentClearedAmount = r.Number("documentClearedAmount");
    d.documentInterestTotals =
        r.Object<TDocumentInterestTotals>("documentInterestTotals", false, ReadDocumentInterest);
    d.documentOutstandingAmount = r.Number("documentOutstandingAmount");
    d.lineItemDetails = r.Array<TLineItem>("lineItemDetails", false, ReadLineItem);
    return d;
}

TFinancialTotalisations ReadFinancialTotals(TObjectReader& r)
{
    TFinancialTotalisations t;
    t.totalOverdue = r.Number("totalOverdue");
    t.totalNotYetDue = r.Number("totalNotYetDue");
    t.totalBalance = r.Number("totalBalance");
    t.totalCredit = r.Number("totalCredit");
    t.totalCleared = r.Number("totalCleared");
    // TDocumentInterestTotals only carries the two account totals here, posted first and accruing
    // second, and they are copied out below.
    const auto interest = r.Object<TDocumentInterestTotals>(
        "additionalReceivableTotalisations", false, [](TObjectReader& inner) -> TDocumentInterestTotals {
            return {inner.Number("totalAccountPostedInterest"), inner.Number("totalAccountAccruingInterest")};
        });
    // When the member is absent, the two account interest fields keep their defaults.
    if (interest) {
        t.totalAccountPostedInterest = interest->interestPostedAmount;
        t.totalAccountAccruingInterest = interest->interestAccruingAmount;
    }
    return t;
}

template <typename T>
std::optional<T> ReadBody(const TJsonValue& ABody, QString& AError, T (*ARead)(TObjectReader&))
{
    // Ok() treats any non-empty text as a fault, so the caller's preset message must be cleared or
    // every read would fail at once.
    AError.clear();
    TObjectReader reader(ABody, QString(), AError);
    // A body that is not an object fails before any member is read.
    if (!reader.Ok())
        return std::nullopt;
    T result = ARead(reader);
    // Any fault, however deep, discards the whole record rather than returning it partly filled.
    if (!reader.Ok())
        return std::nullopt;
    return result;
}

TPenalties ReadPenaltiesBody(TObjectReader& r)
{
    TPenalties p;
    // All three members are optional, so an empty object "{}" reads as a record with none of them.
    p.totalisations = r.Object<TPenaltyTotalisations>("totalisations", false, ReadPenaltyTotals);
    p.lateSubmissionPenalty = r.Object<TLateSubmissionPenalty>("lateSubmissionPenalty", false, ReadLsp);
    p.latePaymentPenalty = r.Object<TLatePaymentPenalty>("latePaymentPenalty", false, ReadLpp);
    return p;
}

TFinancialDetails ReadFinancialBody(TObjectReader& r)
{
    TFinancialDetails f;
    f.totalisations = r.Object<TFinancialTotalisations>("totalisations", false, ReadFinancialTotals);
    f.documentDetails = r.Array<TDocumentDetail>("documentDetails", false, ReadDocument);
    return f;
}

TVatRegistration ReadRegistrationBody(TObjectReader& r)
{
    TVatRegistration reg;
    const auto customer = r.Object<QString>("customerDetails", false, [](TObjectReader& inner) {
        return inner.String("effectiveRegistrationDate");
    });
    // A missing customerDetails, or a missing date inside it, leaves the date empty without a
    // fault.
    reg.effectiveRegistrationDate = customer.value_or(QString());
    using TScheme = std::pair<QString, QString>;
    const auto frs = r.Object<TScheme>("flatRateScheme", false, [](TObjectReader& inner) -> TScheme {
        return {inner.String("frsCategory"), inner.String("startDate")};
    });
    // The presence of the object alone sets the flag, even when its category and start date are
    // absent.
    reg.flatRateScheme = frs.has_value();
    if (frs) {
        reg.frsCategory = frs->first;
        reg.frsStartDate = frs->second;
    }
    return reg;
}

} // namespace

// Returns no value and sets AError to the first fault's path and reason when the body does not
// read.
std::optional<TPenalties> ReadPenalties(const TJsonValue& ABody, QString& AError)
{
    return ReadBody<TPenalties>(ABody, AError, ReadPenaltiesBody);
}

std::optional<TFinancialDetails> ReadFinancialDetails(const TJsonValue& ABody, QString& AError)
{
    return ReadBody<TFinancialDetails>(ABody, AError, ReadFinancialBody);
}

std::optional<TVatRegistration> ReadVatRegistration(const TJsonValue& ABody, QString& AError)
{
    return ReadBody<TVatRegistration>(ABody, AError, ReadRegistrationBody);
}
