#pragma once

#include "app/AppContext.h"
#include "net/RestClient.h"

#include <QDate>
#include <QString>

// The vendor's web service: version and notices, server date, account check, receipt archive and
// error reports. Every request is a form POST to a configured path under the vendor's site and
// reads its answer members by name (JSON, or name=value text). Requests report account refusals
// and unexpected statuses to the user themselves; transport failures raise EQuillonError.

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

// The member named by the selector from a 200 answer; empty otherwise. A notification has every
// "0x0D0A" (any letter case) turned into a line break.
QString QueryService(const TAppContext& AContext, TWWW_QueryField field);
// Whether a notification from the service is one to show: not empty and not "null" in any case.
bool HasNotification(const QString& notification);

// The archived receipt of one return; sends nothing and gives 0 without an account. Code 1 fills
// `receipt`.
int QuerySubmissionReceipt(const TAppContext& AContext, const QString& email, const QString& passwordDigest,
                           const QString& vrn, const QString& periodKey, TWWW_Receipt& receipt);

// Today as the service sees it; the computer's date when the service does not give one.
QDate GetServerDate(const TAppContext& AContext);

// Sends one error report; 1 when it was received and a support ticket opened.
int SubmitErrorReport(const TAppContext& AContext, const QString& email, const QString& passwordDigest,
                      const TWWW_ErrorReport& report);

// Archives the receipt of a return just accepted by HMRC.
int SubmitSubmissionReceipt(const TAppContext& AContext, const QString& email, const QString& passwordDigest,
                            const TWWW_Submission& submission);

// Whether the service can be reached at all; tells the user when it cannot. An answer of any
// status counts as reachable (the query has reported it).
bool CheckConnection(const TAppContext& AContext);

// Checks an account; a negative code means it was refused (the reason has been shown).
int CheckAccount(const TAppContext& AContext, const QString& email, const QString& passwordDigest);
