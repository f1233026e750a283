/*
 * Sends requests to HMRC's VAT API, either straight to HMRC or wrapped for a relay service, and
 * reads the answers the same way in both cases. The constructor sets up the REST client and the
 * fraud-prevention headers. SetTarget points the request at an API path, and Execute sends it
 * under the session's request limiter with back-off on 429 answers. ReadAnswer unpacks status and
 * body into m_statusCode and m_content, which BodyValue, HmrcHeader and Failure read.
 * ExecuteVATRequest ties these together for each VAT request kind and retries once after a token
 * refresh when HMRC rejects the credentials.
 */
#include "MTDVAT.h"

#include "Tokens.h"
#include "app/Config.h"
#include "app/Global.h"
#include "app/Prompts.h"
#include "base/Error.h"
#include "net/ProxySettings.h"
#include "net/TransferRunner.h"

namespace {

// Sent as the Accept header of every request this client makes.
const QString kHmrcAccept = QStringLiteral("application/vnd.hmrc.1.0+json");

// A request refused for HMRC's rate (429) is sent again after a wait, at most this often in all.
constexpr int kMostThrottledTries = 5;
// The first wait after a 429, in milliseconds.
constexpr int kFirstBackOffMs = 1000;

// The placeholders in braces are filled by setUrlSegment when talking to HMRC directly, or by
// FillPath when going through the relay.
const QString kObligationsPath =
    QStringLiteral("/organisations/vat/{vrn}/obligations?from={from}&to={to}&status={status}");
const QString kReturnsPath = QStringLiteral("/organisations/vat/{vrn}/returns");
const QString kReturnPath = QStringLiteral("/organisations/vat/{vrn}/returns/{periodKey}");
const QString kLiabilitiesPath = QStringLiteral("/organisations/vat/{vrn}/liabilities?from={from}&to={to}");
const QString kPaymentsPath = QStringLiteral("/organisations/vat/{vrn}/payments?from={from}&to={to}");
const QString kPenaltiesPath = QStringLiteral("/organisations/vat/{vrn}/penalties");
const QString kFinancialDetailsPath =
    QStringLiteral("/organisations/vat/{vrn}/financial-details/{reference}");
const QString kInformationPath = QStringLiteral("/organisations/vat/{vrn}/information");
const QString kAssistPath = QStringLiteral("/misc/transaction-risking/assist/{vrn}");
const QString kAcknowledgeAssistPath = QStringLiteral(
    "/misc/transaction-risking/acknowledge/{vrn}/{reportId}/{correlationId}?presentedDateTime={presented}");

// The path with each "{name}" replaced by its value, in one pass.
QString FillPath(const QString& path, const TURLSegments& segments)
{
    QString filled;
    // Example: "/organisations/vat/{vrn}/returns" with vrn "123456789" gives
    // "/organisations/vat/123456789/returns".
    qsizetype at = 0;
    while (at < path.size()) {
        const qsizetype open = path.indexOf(QLatin1Char('{'), at);
        const qsizetype close = open < 0 ? -1 : path.indexOf(QLatin1Char('}'), open);
        // An unmatched "{" and everything after it are copied as they stand.
        if (close < 0) {
            filled += QStringView(path).mid(at);
            break;
        }
        filled += QStringView(path).mid(at, open - at);
        const QStringView name = QStringView(path).mid(open + 1, close - open - 1);
        for (const auto& [segment, value] : segments) {
            // Names match in any letter case, and the first matching segment wins; a name with no
            // segment is replaced by nothing.
            if (name.compare(segment, Qt::CaseInsensitive) == 0) {
                filled += value;
                break;
            }
        }
        at = close + 1;
    }
    return filled;
}

} // namespace

bool UseRelay(const TAppContext& AContext)
{
    return AContext.RelaySwitch();
}

QString GetBaseURL(const TAppContext& AContext, bool AForTarget)
{
    // Through the relay, the client's base is the relay's address, while the HMRC address is still
    // needed for the full target URL the relay is given.
    if (UseRelay(AContext) && !AForTarget)
        return AContext.Config().Value(TConfigKey::RelayUrl);
    return AContext.Config().Value(AContext.SandboxMode() ? TConfigKey::HmrcSandboxUrl
                                                          : TConfigKey::HmrcProductionUrl);
}

QString MtdOrigin(const QString& AOrigin)
{
    // For example, "Authenticate" becomes "MTD Authenticate".
    return QStringLiteral("MTD %1").arg(AOrigin);
}

TMTDVAT::TMTDVAT(TSession& ASession)
    : TMTDVAT(ASession, TFraudPreventionSources::system(ASession.Settings(), ASession.Display()))
{}

TMTDVAT::TMTDVAT(TSession& ASession, TFraudPreventionSources ASources)
    : m_session(ASession), m_sources(std::move(ASources)), m_relay(UseRelay(ASession))
{
    RESTClient.accept = kHmrcAccept;
    RESTClient.baseUrl = GetBaseURL(ASession, false);
    RESTClient.caBundle = ASession.Config().Value(TConfigKey::CaBundle);
    ApplyProxySettings(RESTClient, ASession.Settings());
    // The fraud-prevention headers are added at construction; after the request is reset they must
    // be added again, as ExecuteVATRequest does.
    AddFraudPreventionHeaders();
    // Reading the still-empty response once puts every answer field into its empty state before
    // any request runs.
    ReadAnswer();
}

void TMTDVAT::AddAuthorization(const QString& AToken)
{
    RESTRequest.addHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + AToken, true);
}

void TMTDVAT::AddFraudPreventionHeaders()
{
    ::AddFraudPreventionHeaders(RESTRequest, m_sources);
}

QString TMTDVAT::GetResponseValue(const QString& AJSON, const QString& AName)
{
    TJsonValue json;
    // Anything that is not a JSON object, including empty or malformed text, gives an empty value.
    if (!ParseJson(QStringView(AJSON), json) || !json.isObject())
        return QString();
    return json.pathText(AName);
}

QString TMTDVAT::GetResponseValue(const QString& AName) const
{
    const TJsonValue* json = RESTResponse.jsonValue();
    // This reads the transport's own JSON, which through a relay is the envelope; BodyValue reads
    // HMRC's body inside it.
    return json && json->isObject() ? json->pathText(AName) : QString();
}

void TMTDVAT::SetTarget(TRESTRequestMethod AMethod, const QString& APath, const TURLSegments& ASegments)
{
    RESTRequest.method = AMethod;
    // The relay receives the whole HMRC URL as its "url" parameter, so the segments are filled
    // here rather than by the REST request.
    if (m_relay) {
        RESTRequest.setResource(m_session.Config().Value(TConfigKey::RelayPath));
        RESTRequest.addParameter(QStringLiteral("url"),
                                 GetBaseURL(m_session, true) + FillPath(APath, ASegments));
        return;
    }
    RESTRequest.setResource(APath);
    for (const auto& [name, value] : ASegments)
        RESTRequest.setUrlSegment(name, value);
}

TRequestLimiter::TSlot TMTDVAT::TakeSlot()
{
    TRequestLimiter& limiter = m_session.Limiter();
    const std::atomic<bool>* cancelled = m_session.CancelFlag();
    // When the session is already cancelled, no immediate slot is tried for, and Acquire is left
    // to see the flag.
    TRequestLimiter::TSlot slot = cancelled && *cancelled ? TRequestLimiter::TSlot() : limiter.TryAcquire();
    // Waiting for a free slot lets the windows paint, as waiting for an answer does.
    if (!slot.Taken())
        RunTransfer([&] { slot = limiter.Acquire(cancelled); });
    // Acquire can come back without a slot when the cancel flag is set during the wait, and that
    // ends the request with an error.
    if (!slot.Taken())
        throw EQuillonError(QStringLiteral("The request was cancelled."));
    return slot;
}

void TMTDVAT::Execute()
{
    for (int tries = 1;; ++tries) {
        {
            // The slot is held only while the request runs; it is released before the answer is
            // read or any back-off starts.
            const TRequestLimiter::TSlot slot = TakeSlot();
            RESTRequest.execute();
        }
        ReadAnswer();
        // A 429 counts whether it is the transport's own status or, through a working relay,
        // HMRC's status inside the envelope.
        const bool throttled = RESTResponse.statusCode() == 429 || (!m_relayFailed && m_statusCode == 429);
        // The fifth answer is returned even if it is still a 429. Before that, HoldOff on the
        // shared limiter waits 1000, 2000, 4000 and then 8000 ms.
        if (!throttled || tries == kMostThrottledTries)
            return;
        // Refused for HMRC's rate: every request of the program waits, twice as long each time.
        m_session.Limiter().HoldOff(kFirstBackOffMs << (tries - 1));
    }
}

void TMTDVAT::ReadAnswer()
{
    // Every field is reset first, so nothing from an earlier answer survives and the body will be
    // parsed again.
    m_contentJson.reset();
    m_contentParsed = false;
    m_envelope = nullptr;
    m_relayFailed = false;
    if (!m_relay) {
        m_statusCode = RESTResponse.statusCode();
        m_content = RESTResponse.content();
        return;
    }
    m_content.clear();
    m_statusCode = RESTResponse.statusCode();
    // Any relay status other than 200 means the relay itself failed; m_statusCode then keeps the
    // relay's status and the content stays empty.
    if (m_statusCode != 200) {
        m_relayFailed = true;
        return;
    }
    const TJsonValue* envelope = RESTResponse.jsonValue();
    if (envelope && envelope->isObject())
        m_envelope = envelope;
    const QString code = m_envelope ? m_envelope->pathText(QStringLiteral("code")) : QString();
    bool isNumber = false;
    // For example, an envelope code " 404 " trims to 404, and the envelope's "response" member
    // then becomes the content.
    m_statusCode = code.trimmed().toInt(&isNumber);
    if (!isNumber) {
        m_statusCode = 0;
        m_relayFailed = true;
        // A code that is missing or not a number leaves the status at 0, and the code appears in
        // the message cut to 40 characters.
        throw EQuillonError(
            QStringLiteral("The relay service's answer holds no valid HMRC status code (\"%1\").")
                .arg(code.left(40)));
    }
    // A code of zero or below also counts as a relay failure, though the content is still read.
    m_relayFailed = m_statusCode <= 0;
    m_content = m_envelope->pathText(QStringLiteral("response"));
}

const TJsonValue* TMTDVAT::ContentJson() const
{
    if (!m_relay)
        return RESTResponse.jsonValue();
    // The body is parsed at most once per answer; a failed parse stays null rather than being
    // tried again.
    if (!m_contentParsed) {
        m_contentParsed = true;
        auto parsed = std::make_unique<TJsonValue>();
        if (ParseJson(QStringView(m_content), *parsed))
            m_contentJson = std::move(parsed);
    }
    return m_contentJson.get();
}

QString TMTDVAT::BodyValue(const QString& AName) const
{
    const TJsonValue* json = ContentJson();
    if (!json || !json->isObject())
        return QString();
    // Only top-level members are searched, by exact name, and the first one named AName gives its
    // text.
    for (qsizetype i = 0; i < json->size(); ++i) {
        if (json->nameAt(i) == AName)
            return json->at(i).toText();
    }
    return QString();
}

QString TMTDVAT::HmrcHeader(const QString& AName) const
{
    if (!m_relay)
        return RESTResponse.header(AName);
    // Through the relay, the value is looked up by name among the envelope's members.
    return m_envelope ? m_envelope->pathText(AName) : QString();
}

TRequestFailure TMTDVAT::Failure(const QString& AOrigin) const
{
    TRequestFailure failure = UnhandledAnswer(RESTResponse, MtdOrigin(AOrigin));
    // When the relay delivered its envelope, the failure carries HMRC's own status from it instead
    // of the relay's 200.
    if (m_relay && RESTResponse.statusCode() == 200) {
        failure.statusCode = m_statusCode;
        failure.statusText = QStringLiteral("Server");
    }
    failure.relayFailed = m_relayFailed;
    failure.code = BodyValue(QStringLiteral("code"));
    // A 503 counts as ServiceUnavailable only when it is HMRC's status and the relay, if any, did
    // not fail.
    if (!m_relayFailed && m_statusCode == 503)
        failure.kind = TFailureKind::ServiceUnavailable;
    // An expired refresh makes the whole failure AuthorityExpired; any other refresh failure with
    // a known kind is kept as an earlier failure alongside this one.
    if (m_refreshFailure) {
        if (m_refreshFailure->kind == TFailureKind::AuthorityExpired)
            failure.kind = TFailureKind::AuthorityExpired;
        else if (m_refreshFailure->kind != TFailureKind::Untold)
            failure.earlier.push_back(*m_refreshFailure);
    }
    return failure;
}

void TMTDVAT::ExecuteVATRequest(TVATRequestKind AKind, const QString& AVrn, const QString& AText1,
                                const QString& AText2, const QString& AStatus, const QString& AAccessToken,
                                const QString& ARefreshToken, bool AAllowRetry)
{
    // Cleared first, so a refresh failure from an earlier call cannot colour this call's Failure.
    m_refreshFailure.reset();
    // With no access token, nothing is sent at all.
    if (AAccessToken.isEmpty())
        return;

    // The VAT number comes from a stored record: encoded so that no value can change the path.
    const QString vrn = PercentEncode(AVrn);
    switch (AKind) {
    case TVATRequestKind::vrkOpenObligations:
    case TVATRequestKind::vrkFulfilledObligations:
        SetTarget(TRESTRequestMethod::Get, kObligationsPath,
                  {{QStringLiteral("vrn"), vrn},
                   {QStringLiteral("from"), AText1},
                   {QStringLiteral("to"), AText2},
                   {QStringLiteral("status"), AStatus}});
        break;
    case TVATRequestKind::vrkSubmitReturn:
        SetTarget(TRESTRequestMethod::Post, kReturnsPath, {{QStringLiteral("vrn"), vrn}});
        // The body text is sent as given; its JSON is not checked here.
        RESTRequest.addBody(AText1, QStringLiteral("application/json"));
        break;
    case TVATRequestKind::vrkViewReturn:
        SetTarget(TRESTRequestMethod::Get, kReturnPath,
                  {{QStringLiteral("vrn"), vrn}, {QStringLiteral("periodKey"), PercentEncode(AText1)}});
        break;
    case TVATRequestKind::vrkLiabilities:
        SetTarget(
            TRESTRequestMethod::Get, kLiabilitiesPath,
            {{QStringLiteral("vrn"), vrn}, {QStringLiteral("from"), AText1}, {QStringLiteral("to"), AText2}});
        break;
    case TVATRequestKind::vrkPayments:
        SetTarget(
            TRESTRequestMethod::Get, kPaymentsPath,
            {{QStringLiteral("vrn"), vrn}, {QStringLiteral("from"), AText1}, {QStringLiteral("to"), AText2}});
        break;
    case TVATRequestKind::vrkPenalties:
        SetTarget(TRESTRequestMethod::Get, kPenaltiesPath, {{QStringLiteral("vrn"), vrn}});
        break;
    case TVATRequestKind::vrkFinancialDetails:
        SetTarget(TRESTRequestMethod::Get, kFinancialDetailsPath,
                  {{QStringLiteral("vrn"), vrn}, {QStringLiteral("reference"), PercentEncode(AText1)}});
        break;
    case TVATRequestKind::vrkInformation:
        SetTarget(TRESTRequestMethod::Get, kInformationPath, {{QStringLiteral("vrn"), vrn}});
        break;
    case TVATRequestKind::vrkAssist:
        SetTarget(TRESTRequestMethod::Post, kAssistPath, {{QStringLiteral("vrn"), vrn}});
        RESTRequest.addBody(AText1, QStringLiteral("application/json"));
        break;
    case TVATRequestKind::vrkAcknowledgeAssist:
        // HMRC's ids come from an answer: encoded so that none can change the path.
        SetTarget(TRESTRequestMethod::Post, kAcknowledgeAssistPath,
                  {{QStringLiteral("vrn"), vrn},
                   {QStringLiteral("reportId"), PercentEncode(AText1)},
                   {QStringLiteral("correlationId"), PercentEncode(AText2)},
                   {QStringLiteral("presented"), AStatus}});
        break;
    }
    // In sandbox mode, liabilities and payments requests carry a Gov-Test-Scenario header that
    // names multiple liabilities or payments.
    if (m_session.SandboxMode()) {
        if (AKind == TVATRequestKind::vrkLiabilities)
            RESTRequest.addHeader(QStringLiteral("Gov-Test-Scenario"),
                                  QStringLiteral("MULTIPLE_LIABILITIES"));
        else if (AKind == TVATRequestKind::vrkPayments)
            RESTRequest.addHeader(QStringLiteral("Gov-Test-Scenario"), QStringLiteral("MULTIPLE_PAYMENTS"));
    }
    AddAuthorization(AAccessToken);
    {
        // Only while the request runs: windows shown afterwards get the normal cursor.
        const TBusyCursor busy;
        Execute();
    }

    // A token refresh follows only when retry is allowed, the answer came from HMRC, and it is a
    // 401 whose body code is INVALID_CREDENTIALS in any letter case; any other answer stays for
    // the caller.
    if (!AAllowRetry || m_relayFailed || m_statusCode != 401 ||
        BodyValue(QStringLiteral("code"))
                .compare(QLatin1String("INVALID_CREDENTIALS"), Qt::CaseInsensitive) != 0)
        return;
    const TOutcome<TTokenPair> refreshed = RefreshTokens(m_session, ARefreshToken);
    // A failed refresh is kept for Failure to report, and the 401 answer remains the current one.
    if (!refreshed) {
        m_refreshFailure = refreshed.Failure();
        return;
    }
    // The reset drops the previous target, parameters, body and headers, so the fraud-prevention
    // headers are added again before the request is rebuilt.
    RESTRequest.resetToDefaults();
    AddFraudPreventionHeaders();
    // The retry passes false, so a second INVALID_CREDENTIALS ends there instead of refreshing
    // again.
    ExecuteVATRequest(AKind, AVrn, AText1, AText2, AStatus, refreshed->accessToken, refreshed->refreshToken,
                      false);
}
