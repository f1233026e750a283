#pragma once

#include <QString>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// What a request to HMRC or to the vendor's service gives its caller: the value it was made for,
// or why there is none. The layers that send requests decide; the caller hands a failure to the
// one reporter (ReportFailure, hmrc/FailureReport.h), which tells the user.

// What the user is told about a failure.
enum class TFailureKind {
    Unhandled,          // an answer no caller handles: the unhandled error window
    ServiceUnavailable, // HMRC answered 503: the service-unavailable box
    NotAuthorised,      // HMRC's 403 CLIENT_OR_AGENT_NOT_AUTHORISED: the not-authorised window
    AuthorityExpired,   // HMRC refused the refresh token: the authority-expired window
    VrnNotFound,        // no business is registered under the VAT number: the not-found box
    Untold,             // nothing to tell (an answer without the tokens it should hold)
};

struct TRequestFailure
{
    TFailureKind kind = TFailureKind::Unhandled;
    QString origin;     // where it happened, as the error window names it: "MTD View Return"
    int statusCode = 0; // HMRC's status (the relay's own when the relay failed); 0 before an answer
    QString statusText; // as the error window shows it: "Server" for a status from the relay's envelope
    QString content;    // the body the error window shows
    QString code;       // HMRC's "code" (or OAuth "error") member, when the body has one
    bool relayFailed = false;
    bool vendorService = false; // the vendor's own service failed: it cannot take a report of itself
    // Failures of requests made on the way (a token refresh), told before this one.
    std::vector<TRequestFailure> earlier;
};

class TRESTResponse;

// An answer its caller does not handle, for the error window: the response's own status, status
// text and body. AVendorService: the vendor's service gave it.
TRequestFailure UnhandledAnswer(const TRESTResponse& AResponse, const QString& AOrigin,
                                bool AVendorService = false);

// The value of a request, or its failure. Test it before use: `if (!r) ReportFailure(r.Failure())`.
template <typename T = std::monostate> class [[nodiscard]] TOutcome
{
public:
    TOutcome() requires std::is_same_v<T, std::monostate> : m_value(std::monostate{}) {}
    TOutcome(T value) : m_value(std::move(value)) {}
    TOutcome(TRequestFailure failure) : m_value(std::move(failure)) {}

    explicit operator bool() const { return std::holds_alternative<T>(m_value); }
    const T& Value() const { return std::get<T>(m_value); }
    T& Value() { return std::get<T>(m_value); }
    const T* operator->() const { return &Value(); }
    const TRequestFailure& Failure() const { return std::get<TRequestFailure>(m_value); }

private:
    std::variant<T, TRequestFailure> m_value;
};

// A request that gives nothing but whether it succeeded.
using TRequestResult = TOutcome<>;
