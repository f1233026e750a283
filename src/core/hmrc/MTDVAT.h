#pragma once

#include "hmrc/FraudPrevention.h"
#include "net/RequestResult.h"
#include "net/RestClient.h"
#include "records/Session.h"

#include "json/JsonValue.h"
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

// The HMRC client object: one per operation, created, used and freed in the same scope.

enum class TVATRequestKind {
    vrkOpenObligations,
    vrkFulfilledObligations,
    vrkSubmitReturn,
    vrkViewReturn,
    vrkLiabilities,
    vrkPayments,
    vrkPenalties,
    vrkFinancialDetails, // AText1: the penalty's charge reference
    vrkInformation,
    // HMRC Assist: the draft return as the body; the acknowledgement takes the report id, its
    // correlation id and the time presented as the three texts.
    vrkAssist,
    vrkAcknowledgeAssist,
};

// Whether HMRC traffic goes through the vendor's relay. The Windows rule "major version below 10"
// has no Linux meaning, so only the relay switch turns it on.
bool UseRelay(const TAppContext& AContext);

// HMRC's base URL (sandbox or production by the sandbox flag); the relay's instead when the relay
// is in use and the address is not meant to name HMRC itself (AForTarget false).
QString GetBaseURL(const TAppContext& AContext, bool AForTarget);

// "MTD <origin>": where an HMRC failure happened, for the unhandled error window.
QString MtdOrigin(const QString& AOrigin);

using TURLSegments = QList<QPair<QString, QString>>;

class TMTDVAT
{
public:
    // Creation: base URL, the stored proxy, and the fraud-prevention headers already in the request.
    // A token refresh during a request stores the new tokens in the session's store.
    explicit TMTDVAT(TSession& ASession);
    TMTDVAT(TSession& ASession, TFraudPreventionSources ASources);
    TMTDVAT(const TMTDVAT&) = delete;
    TMTDVAT& operator=(const TMTDVAT&) = delete;

    TRESTClient RESTClient;
    TRESTResponse RESTResponse;
    TRESTRequest RESTRequest{RESTClient, RESTResponse};

    bool Relay() const { return m_relay; }
    TSession& Session() const { return m_session; }

    // Adds "Authorization: Bearer <token>", sent as it is ("Bearer " alone for an empty token).
    void AddAuthorization(const QString& AToken);
    // Adds the fraud-prevention headers afresh (after a reset of the request).
    void AddFraudPreventionHeaders();

    // The text of the value at a dotted path ("target.address.line1") of a JSON object text; empty
    // when the text is not JSON or the value is absent.
    static QString GetResponseValue(const QString& AJSON, const QString& AName);
    // The same over the response content.
    QString GetResponseValue(const QString& AName) const;

    // Sets method and address of an HMRC request. APath names its values as "{name}" placeholders.
    // Direct: the path is the resource and the values fill the placeholders. Relay: the resource is
    // the relay path and the parameter "url" carries HMRC's whole address with the values in it.
    void SetTarget(TRESTRequestMethod AMethod, const QString& APath, const TURLSegments& ASegments = {});

    // Sends the request and reads the answer (the relay's envelope in relay mode). The request
    // waits for the session's limiter first, and a refusal for HMRC's rate (429) is sent again after
    // a growing wait. Transport failures, a cancel while waiting, and an envelope whose "code" is
    // not a whole number, raise EQuillonError.
    void Execute();

    // The answer, the same in both modes. Before anything was sent: status 0 and nothing else.
    // Relay mode: the relay itself failed (its status was not 200, or its envelope code is 0 or less).
    bool RelayFailed() const { return m_relayFailed; }
    // HMRC's status: the envelope's code in relay mode (the relay's own status when it failed).
    int StatusCode() const { return m_statusCode; }
    // HMRC's body: the envelope's "response" text in relay mode.
    const QString& Content() const { return m_content; }
    // HMRC's body parsed; none when it is not JSON.
    const TJsonValue* ContentJson() const;
    // A top-level member of HMRC's body, as text; empty when absent or not JSON.
    QString BodyValue(const QString& AName) const;
    // A correlation or receipt value: HMRC's header, or the envelope member of that name.
    QString HmrcHeader(const QString& AName) const;

    // The answer as a failure of the operation AOrigin ("View Return", named "MTD View Return"):
    // the service-unavailable box for 503, the authority-expired window when the token refresh of
    // ExecuteVATRequest was refused, otherwise the error window; a failed refresh comes first.
    // The error window shows the response itself in direct mode and when the relay answered other
    // than 200, and the envelope's code (status text "Server", the relay's whole content) otherwise.
    TRequestFailure Failure(const QString& AOrigin) const;

    // Prepares and executes one VAT endpoint request; a 401 "INVALID_CREDENTIALS" gets one token
    // refresh (which stores the new tokens) and, when AAllowRetry, one retry. Sends nothing for an
    // empty access token. A refresh that failed is part of Failure().
    void ExecuteVATRequest(TVATRequestKind AKind, const QString& AVrn, const QString& AText1,
                           const QString& AText2, const QString& AStatus, const QString& AAccessToken,
                           const QString& ARefreshToken, bool AAllowRetry);

private:
    void ReadAnswer();
    TRequestLimiter::TSlot TakeSlot();

    TSession& m_session;
    TFraudPreventionSources m_sources;
    bool m_relay = false;
    bool m_relayFailed = false;
    int m_statusCode = 0;
    QString m_content;
    const TJsonValue* m_envelope = nullptr; // owned by RESTResponse
    // HMRC's body, parsed on first use.
    mutable std::unique_ptr<TJsonValue> m_contentJson;
    mutable bool m_contentParsed = false;
    // The token refresh of the last ExecuteVATRequest, when it failed.
    std::optional<TRequestFailure> m_refreshFailure;
};
