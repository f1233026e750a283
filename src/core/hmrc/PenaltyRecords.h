/*
 * Plain records that hold HMRC's penalty and financial-detail answers, filled by ReadPenalties and
 * ReadFinancialDetails and read by the rest of the program. TPenalties nests late-submission
 * details (each with its own late submissions and appeals) and late-payment details (each with
 * appeals and time-to-pay spans) beside the totals. TFinancialDetails holds document details, each
 * with its line items and their optional interest. No record checks or converts anything, and
 * every one compares member by member through a defaulted operator==.
 */
#pragma once

#include <QString>
#include <optional>
#include <vector>

// HMRC's answers on penalties, interest and registration, member for member. Amounts keep the
// text HMRC wrote ("30.68"); dates are HMRC's "yyyy-mm-dd" texts. An optional member HMRC left out
// is an empty text (or an empty list, or no object).

struct TAppealInformation
{
    QString appealStatus; // under-appeal, appeal-upheld, appeal-rejected, cannot-be-appealed
    QString appealLevel;  // statutory-review, appeal-first-tier-tribunal
    // The defaulted comparison checks every member in declaration order and compares vectors
    // element by element, so two records are equal only when each text matches exactly, case
    // included.
    bool operator==(const TAppealInformation&) const = default;
};

struct TLateSubmission
{
    QString lateSubmissionID;
    QString taxReturnStatus; // Open, Fulfilled, Reversed
    QString taxPeriodStartDate;
    QString taxPeriodEndDate;
    QString taxPeriodDueDate;
    QString returnReceiptDate;
    bool operator==(const TLateSubmission&) const = default;
};

// One penalty entry; the charge members belong to an entry that carries a charge, and they stay
// empty text otherwise.
struct TLateSubmissionPenaltyDetail
{
    QString penaltyNumber;
    QString penaltyOrder;
    QString penaltyCategory; // point, threshold, charge
    QString penaltyStatus;   // active, inactive
    QString frequencyAdjustmentPointIndicator;
    QString penaltyCreationDate;
    QString penaltyExpiryDate;
    QString expiryReason;
    QString communicationsDate;
    // One detail can list several late submissions, and their order is kept as read, which matters
    // for operator==.
    std::vector<TLateSubmission> lateSubmissions;
    std::vector<TAppealInformation> appealInformation;
    QString chargeReference;
    QString chargeAmount;
    QString chargeOutstandingAmount;
    QString chargeDueDate;
    bool operator==(const TLateSubmissionPenaltyDetail&) const = default;
};

struct TLateSubmissionPenaltySummary
{
    // These counts start at zero, so a summary that was never filled reads as no points and a
    // threshold of 0.
    int activePenaltyPoints = 0;
    int inactivePenaltyPoints = 0;
    QString periodOfComplianceAchievement; // 9999-12-31: no active points
    int regimeThreshold = 0;
    QString penaltyChargeAmount;
    bool operator==(const TLateSubmissionPenaltySummary&) const = default;
};

struct TLateSubmissionPenalty
{
    TLateSubmissionPenaltySummary summary;
    std::vector<TLateSubmissionPenaltyDetail> details;
    bool operator==(const TLateSubmissionPenalty&) const = default;
};

struct TTimeToPay
{
    QString timeToPayStartDate;
    QString timeToPayEndDate;
    bool operator==(const TTimeToPay&) const = default;
};

// The LPP1-named and LPP2-named members sit side by side in every detail; whichever HMRC did not
// send stays empty text.
struct TLatePaymentPenaltyDetail
{
    QString principalChargeReference;
    QString penaltyCategory; // LPP1, LPP2
    QString penaltyStatus;   // accruing, posted
    QString penaltyAmountAccruing;
    QString penaltyAmountPosted;
    QString penaltyAmountPaid;
    QString penaltyAmountOutstanding;
    QString latePaymentPenalty1LowerRateCalculationAmount;
    QString latePaymentPenalty1LowerRatePercentage;
    QString latePaymentPenalty1HigherRateCalculationAmount;
    QString latePaymentPenalty1HigherRatePercentage;
    QString latePaymentPenalty2Days;
    QString latePaymentPenalty2Percentage;
    QString penaltyChargeCreationDate;
    QString communicationsDate;
    QString penaltyChargeReference;
    QString penaltyChargeDueDate;
    std::vector<TAppealInformation> appealInformation;
    QString principalChargeDocNumber;
    QString principalChargeBillingFrom;
    QString principalChargeBillingTo;
    QString principalChargeDueDate;
    QString principalChargeLatestClearing;
    // Each entry is a start and end date pair as HMRC wrote it; no entry means no time-to-pay span
    // was given.
    std::vector<TTimeToPay> timeToPay;
    bool operator==(const TLatePaymentPenaltyDetail&) const = default;
};

struct TPenaltyTotalisations
{
    QString lateSubmissionPenaltyTotalValue;
    QString penalisedPrincipalTotal;
    QString latePaymentPenaltyPostedTotal;
    QString latePaymentPenaltyEstimateTotal;
    bool operator==(const TPenaltyTotalisations&) const = default;
};

struct TLatePaymentPenalty
{
    std::vector<TLatePaymentPenaltyDetail> details;
    bool operator==(const TLatePaymentPenalty&) const = default;
};

// The penalties of the last 24 months; all three parts absent ({}) means none.
struct TPenalties
{
    // Each part is optional on its own, so a present part with an empty details list is not equal
    // to an absent part.
    std::optional<TPenaltyTotalisations> totalisations;
    std::optional<TLateSubmissionPenalty> lateSubmissionPenalty;
    std::optional<TLatePaymentPenalty> latePaymentPenalty;
    bool operator==(const TPenalties&) const = default;
};

struct TLineItemInterest
{
    QString currentInterestRate;
    QString interestPostedAmount;
    QString interestAccruingAmount;
    QString interestStartDate;
    bool operator==(const TLineItemInterest&) const = default;
};

struct TLineItem
{
    QString chargeDescription;
    QString periodFromDate;
    QString periodToDate;
    QString netDueDate;
    QString amount;
    // Interest for a single line item; the document's own interest totals are held separately in
    // TDocumentInterestTotals, and nothing here sums one into the other.
    std::optional<TLineItemInterest> lineItemInterestDetails;
    bool operator==(const TLineItem&) const = default;
};

struct TDocumentInterestTotals
{
    QString interestPostedAmount;
    QString interestAccruingAmount;
    bool operator==(const TDocumentInterestTotals&) const = default;
};

struct TDocumentDetail
{
    QString postingDate;
    QString issueDate;
    QString documentTotalAmount;
    QString documentClearedAmount;
    std::optional<TDocumentInterestTotals> documentInterestTotals;
    QString documentOutstandingAmount;
    // The line items keep HMRC's order, and documentOutstandingAmount is kept as sent rather than
    // worked out from the line items.
    std::vector<TLineItem> lineItemDetails;
    bool operator==(const TDocumentDetail&) const = default;
};

struct TFinancialTotalisations
{
    QString totalOverdue;
    QString totalNotYetDue;
    QString totalBalance;
    QString totalCredit;
    QString totalCleared;
    QString totalAccountPostedInterest;   // additionalReceivableTotalisations
    QString totalAccountAccruingInterest; // additionalReceivableTotalisations
    bool operator==(const TFinancialTotalisations&) const = default;
};

// The financial details of one penalty charge.
struct TFinancialDetails
{
    std::optional<TFinancialTotalisations> totalisations;
    std::vector<TDocumentDetail> documentDetails;
    bool operator==(const TFinancialDetails&) const = default;
};
