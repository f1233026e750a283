#pragma once

#include "app/AppContext.h"
#include "net/RequestResult.h"
#include "net/RestClient.h"

#include <QDate>
#include <QString>

// The vendor's web service: version and notices, server date, account check, receipt archive and
// error reports. Every request is a form POST to a configured path under the vendor's site and
// reads its answer members by name (JSON, or name=value text). Requests show nothing: they give
// their value or their failure (a status other than 200, a refused account or request) for the
// caller to hand to ReportFailure; transport failures raise EQuillonError.

// The client objects of one request: base URL, TLS 1.2 and the stored proxy settings.
class TWWW_Quillon
{
public:
    explicit TWWW_Quillon(const TAppContext& AContext);
    TWWW_Quillon(const TWWW_Quillon&) = delete;
    TWWW_Quillon& operator=(const TWWW_Quillon&) = delete;

    TRESTClient RESTClient;
    TRESTResponse RESTResponse;
    TRESTRequest RESTRequest;
};

enum class TWWW_QueryField { wqVersion, wqForce, wqAvailability, wqNotification };

// The receipt of one filed return as the archive keeps it.
struct TWWW_Receipt
{
    QString chargeReferenceNumber;
    QString formBundleNumber;
    QString paymentIndicator;
    QString processingDate;
    QString receiptId;
    QString receiptTimestamp;
};

// What an error report carries besides the account.
struct TWWW_ErrorReport
{
    QString errorOrigin;
    QString statusCode; // decimal text
    QString statusText;
    QString content;
    QString version;
    QString windowsEdition;
    QString windowsBuild;
    QString additionalInfo; // cut to kMaxAdditionalInfo characters
    static constexpr int kMaxAdditionalInfo = 200;
};

// The archive's copy of a submission.
struct TWWW_Submission
{
    QString vrn;
    QString periodKey;
    QString name;       // the business's name
    QString periodFrom; // dd/mm/yyyy as shown
    QString periodTo;
    TWWW_Receipt receipt;
};

// The 64 lower-case hexadecimal digits of the SHA-256 digest of the text's UTF-8 bytes: the
// account password as sent and stored, and the business identifier of the receipt archive.
QString Sha256Hex(const QString& text);

// The member named by the selector from a 200 answer (empty when the answer lacks it). A
// notification has every "0x0D0A" (any letter case) turned into a line break.
TOutcome<QString> QueryService(const TAppContext& AContext, TWWW_QueryField field);
// Whether a notification from the service is one to show: not empty and not "null" in any case.
bool HasNotification(const QString& notification);

// The service answers a request with an account by a code, which a failure carries as
// `vendorCode`: a request is done on code 1 (the account check accepts any code of 0 or more). A
// refusal is VendorRefused when the request has a message for its code (-1 to -4 for every
// request, -5 and -6 for the receipt query, -9 for the error report); any other code is Untold.

// The archived receipt of one return. Without an account it sends nothing and gives an Untold
// failure with code 0.
TOutcome<TWWW_Receipt> QuerySubmissionReceipt(const TAppContext& AContext, const QString& email,
                                              const QString& passwordDigest, const QString& vrn,
                                              const QString& periodKey);

// Today as the service sees it; the computer's date when a 200 answer does not give one.
TOutcome<QDate> GetServerDate(const TAppContext& AContext);

// Sends one error report; done when it was received and a support ticket opened.
TRequestResult SubmitErrorReport(const TAppContext& AContext, const QString& email,
                                 const QString& passwordDigest, const TWWW_ErrorReport& report);

// Archives the receipt of a return just accepted by HMRC.
TRequestResult SubmitSubmissionReceipt(const TAppContext& AContext, const QString& email,
                                       const QString& passwordDigest, const TWWW_Submission& submission);

// Whether the service can be reached at all: an Unreachable failure when the request cannot be
// made. An answer of any status counts as reachable, but a status other than 200 still gives its
// failure to be told: ServiceReached tells the two apart.
TRequestResult CheckConnection(const TAppContext& AContext);
bool ServiceReached(const TRequestResult& AConnection);

// Checks an account: the service's code when it accepts it (0 or more); a refusal otherwise.
TOutcome<int> CheckAccount(const TAppContext& AContext, const QString& email, const QString& passwordDigest);
