/*
 * Sends one HTTPS request with libcurl and fills a TRESTResponse with the answer. A TRESTClient
 * holds the connection settings (base URL, Accept, CA bundle, proxy, timeouts, size limit) and a
 * curl handle it borrows from CurlPool for its lifetime. A TRESTRequest collects parameters of
 * four kinds: URL segments, query or form values, headers and a body. execute builds the URL with
 * fullUrl, resets the shared handle and sets every option, then runs curl_easy_perform through
 * RunTransfer while the callbacks fill a TTransfer on its stack. A transport failure becomes an
 * EQuillonError with a readable message; any HTTP status, errors included, goes into the response.
 */
#include "RestClient.h"

#include "CurlPool.h"
#include "TransferRunner.h"
#include "UrlEncoding.h"
#include "app/FileVersion.h"
#include "app/StartupTrace.h"
#include "base/Error.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>

namespace {

// The most header bytes one exchange may bring; beyond that the answer is refused.
constexpr qint64 kMaxHeaderBytes = 1024 * 1024;

// State filled by one exchange's callbacks. tooLarge and headersTooLarge record why a callback
// stopped the transfer, so that RaiseTransportError can name the real cause instead of curl's
// generic write error.
struct TTransfer
{
    qint64 limit = 0;
    QByteArray body;
    QList<TRESTResponse::THeader> headers;
    QString statusText;
    // Counts every header line of the exchange, including those of proxy and interim answers that
    // are later dropped, so the cap covers them all.
    qint64 headerBytes = 0;
    bool tooLarge = false;
    bool headersTooLarge = false;
};

// libcurl's body callback. Returning fewer bytes than it was given makes curl fail the transfer.
// For example, with a limit of 1000, a body of 900 and a chunk of 200, the total would be 1100, so
// the chunk is refused.
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + static_cast<qint64>(bytes) > transfer->limit) {
        transfer->tooLarge = true;
        return 0; // aborts the transfer
    }
    transfer->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// Keeps the headers of the final answer: a proxy's CONNECT answer and interim 1xx answers are dropped
// when the next status line arrives.
size_t WriteHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    // Counted before the line is parsed, so blank lines and status lines count too.
    transfer->headerBytes += static_cast<qint64>(bytes);
    if (transfer->headerBytes > kMaxHeaderBytes) {
        transfer->headersTooLarge = true;
        return 0;
    }
    QByteArray line(data, static_cast<qsizetype>(bytes));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // The blank line that ends a header block leaves the collected headers as they are.
    if (line.isEmpty())
        return bytes;
    if (line.startsWith("HTTP/")) {
        // A new status line: whatever came before belonged to a proxy or an interim answer.
        transfer->headers.clear();
        const QList<QByteArray> parts = line.split(' ');
        // Skips the version and the code together with their two spaces. "HTTP/1.1 404 Not Found"
        // gives 8 + 3 + 2 = 13 and so "Not Found". "HTTP/2 200" has only two parts and gives an
        // empty text.
        transfer->statusText =
            parts.size() > 2 ? QString::fromLatin1(line.mid(parts.at(0).size() + parts.at(1).size() + 2))
                             : QString();
        return bytes;
    }
    // A folded line (one that starts with a space or tab) continues the previous header's value,
    // joined to it with one space.
    if ((line.startsWith(' ') || line.startsWith('\t')) && !transfer->headers.isEmpty()) {
        transfer->headers.last().second += QLatin1Char(' ') + QString::fromLatin1(line.trimmed());
        return bytes;
    }
    const qsizetype colon = line.indexOf(':');
    // A line with no colon, or with an empty name, is ignored rather than failing the exchange.
    if (colon <= 0)
        return bytes;
    const QString name = QString::fromLatin1(line.left(colon).trimmed());
    const QString value = QString::fromLatin1(line.mid(colon + 1).trimmed());
    // A declared length beyond the limit stops the transfer before any body arrives. A value that
    // is not a number reads as 0 and passes.
    if (name.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0 &&
        value.toLongLong() > transfer->limit) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->headers.append({name, value});
    return bytes;
}

// Frees the header list with curl_slist_free_all on every way out of execute, throws included.
struct TSlistFree
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using TSlist = std::unique_ptr<curl_slist, TSlistFree>;

// Once the list exists, curl_slist_append returns the same head. Calling reset with the pointer it
// already holds would free that list, so it is released first. On failure curl leaves the list as
// it was, and the unique_ptr still frees it.
void Append(TSlist& list, const QByteArray& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (!grown)
        throw EQuillonError(QStringLiteral("Out of memory while preparing a request."));
    (void)list.release();
    list.reset(grown);
}

// HTTP token characters: letters, digits and the listed specials. The check for 0 is needed
// because strchr finds the string's terminating NUL.
bool IsTokenChar(char c)
{
    static const char kSpecials[] = "!#$%&'*+-.^_`|~";
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr(kSpecials, c) != nullptr);
}

// One header line. A header name that is not an HTTP token, or a value that would break the
// request into more lines, is refused rather than sent.
QByteArray HeaderLine(const QString& name, const QString& value)
{
    // Checked as UTF-8 bytes, so any non-ASCII character fails the token test.
    const QByteArray n = name.toUtf8();
    const QByteArray v = value.toUtf8();
    bool validName = !n.isEmpty();
    for (const char c : n)
        validName = validName && IsTokenChar(c);
    if (!validName)
        throw EQuillonError(QStringLiteral("The request header name \"%1\" is not valid.").arg(name));
    // A CR, LF or NUL would end the header line early and start another.
    if (v.contains('\r') || v.contains('\n') || v.contains('\0'))
        throw EQuillonError(
            QStringLiteral("The value of the request header \"%1\" holds a line break.").arg(name));
    // "Name;" is how an empty value is sent ("Name:" alone would drop the header).
    return v.isEmpty() ? n + ';' : n + ": " + v;
}

QString Where(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    return parsed.port() > 0 ? QStringLiteral("%1:%2").arg(parsed.host()).arg(parsed.port()) : parsed.host();
}

// Checks the size aborts first, because a callback's refusal reaches here only as curl's write
// error. It then maps curl codes to messages, preferring the error buffer's own text to curl's
// generic one.
[[noreturn]] void RaiseTransportError(CURLcode code, const char* errorBuffer, const QString& url,
                                      const TTransfer& transfer, const TRESTClient& client)
{
    const QString where = Where(url);
    QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    if (transfer.tooLarge) {
        throw EQuillonError(QStringLiteral("The answer from %1 is larger than %2 bytes and was not read.")
                                .arg(where)
                                .arg(client.maxResponseBytes));
    }
    if (transfer.headersTooLarge)
        throw EQuillonError(
            QStringLiteral("The answer from %1 has too many headers and was not read.").arg(where));
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        // CURLOPT_PROTOCOLS_STR allows only https, so any other scheme ends here.
        throw EQuillonError(QStringLiteral("Only secure (https) addresses can be used: %1").arg(url));
    case CURLE_URL_MALFORMAT:
        throw EQuillonError(QStringLiteral("The address %1 is not valid.").arg(url));
    case CURLE_COULDNT_RESOLVE_PROXY:
        throw EQuillonError(
            QStringLiteral("The proxy server %1 could not be found (%2).").arg(client.proxyServer, detail));
    case CURLE_COULDNT_RESOLVE_HOST:
        throw EQuillonError(QStringLiteral("The server %1 could not be found (%2).").arg(where, detail));
    case CURLE_COULDNT_CONNECT:
        throw EQuillonError(QStringLiteral("Unable to connect to %1 (%2).").arg(where, detail));
    case CURLE_OPERATION_TIMEDOUT:
        throw EQuillonError(QStringLiteral("%1 did not answer in time (%2).").arg(where, detail));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
        throw EQuillonError(QStringLiteral("The secure connection to %1 failed (%2).").arg(where, detail));
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        throw EQuillonError(
            QStringLiteral("The connection to %1 was broken before the answer was complete (%2).")
                .arg(where, detail));
    default:
        throw EQuillonError(QStringLiteral("The request to %1 failed (%2).").arg(where, detail));
    }
}

// Every option goes through this, so an option curl refuses throws instead of sending a request
// that is only partly set up.
template <typename T> void Set(CURL* curl, CURLoption option, T value)
{
    const CURLcode code = curl_easy_setopt(curl, option, value);
    if (code != CURLE_OK) {
        throw EQuillonError(QStringLiteral("The request could not be prepared (%1).")
                                .arg(QString::fromUtf8(curl_easy_strerror(code))));
    }
}

// Matches "{name}" with no braces inside; "/a/{id}/b" captures "id". It is built once and shared.
const QRegularExpression& PlaceholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\{([^{}]*)\\}"));
    return pattern;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TRESTClient

TRESTClient::TRESTClient(const QString& baseUrl, const QString& caBundle)
    : baseUrl(baseUrl), accept(defaultAccept()), caBundle(caBundle), m_handle(CurlPool().take())
{}

// The handle goes back to the pool for another client; execute resets it after each exchange, so
// it keeps no pointers into a finished request.
TRESTClient::~TRESTClient()
{
    CurlPool().give(static_cast<CURL*>(m_handle));
}

// JSON ranks first with the implicit q of 1, then plain text at 0.9 and HTML at 0.8.
QString TRESTClient::defaultAccept()
{
    return QStringLiteral("application/json, text/plain; q=0.9, text/html;q=0.8");
}

// ---------------------------------------------------------------------------------------------
// TRESTRequest

TRESTRequest::TRESTRequest(TRESTClient& client, TRESTResponse& response)
    : m_client(client), m_response(response)
{}

// Keeps the URL-segment parameters in step with the placeholders: segments no longer named are
// dropped, new names get an empty value, and existing values survive. Matching ignores case. With
// segment a set, a resource of "{b}/{c}" drops a and adds b and c empty.
void TRESTRequest::setResource(const QString& resource)
{
    m_resource = resource;
    QStringList names;
    for (const QRegularExpressionMatch& match : PlaceholderPattern().globalMatch(resource))
        names.append(match.captured(1));
    m_params.removeIf([&names](const TRESTRequestParameter& p) {
        return p.kind == TRESTParameterKind::UrlSegment && !names.contains(p.name, Qt::CaseInsensitive);
    });
    for (const QString& name : names) {
        const bool known =
            std::any_of(m_params.cbegin(), m_params.cend(), [&name](const TRESTRequestParameter& p) {
                return p.kind == TRESTParameterKind::UrlSegment &&
                       p.name.compare(name, Qt::CaseInsensitive) == 0;
            });
        if (!known)
            m_params.append({name, QString(), TRESTParameterKind::UrlSegment, false, QString()});
    }
}

void TRESTRequest::addParameter(const QString& name, const QString& value, TRESTParameterKind kind,
                                bool doNotEncode)
{
    // Appends without replacing, so a name added twice is sent twice as a header or query pair.
    // For URL segments, fullUrl uses the first match.
    m_params.append({name, value, kind, doNotEncode, QString()});
}

void TRESTRequest::addHeader(const QString& name, const QString& value, bool doNotEncode)
{
    addParameter(name, value, TRESTParameterKind::HttpHeader, doNotEncode);
}

// A request has at most one body: an earlier one is removed. The body is sent as given, never
// encoded.
void TRESTRequest::addBody(const QString& text, const QString& contentType)
{
    m_params.removeIf(
        [](const TRESTRequestParameter& p) { return p.kind == TRESTParameterKind::RequestBody; });
    m_params.append({QStringLiteral("body"), text, TRESTParameterKind::RequestBody, true, contentType});
}

// The first parameter of any kind with that name, ignoring case. A later change to the list may
// leave the pointer dangling.
TRESTRequestParameter* TRESTRequest::parameterByName(const QString& name)
{
    for (TRESTRequestParameter& p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

// Sets the first segment with that name. When there is none, one is added even if no placeholder
// names it; setResource then drops it.
void TRESTRequest::setUrlSegment(const QString& name, const QString& value)
{
    for (TRESTRequestParameter& p : m_params) {
        if (p.kind == TRESTParameterKind::UrlSegment && p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            return;
        }
    }
    m_params.append({name, value, TRESTParameterKind::UrlSegment, false, QString()});
}

// Leaves the client's settings alone. Clearing accept lets the client's Accept apply again.
void TRESTRequest::resetToDefaults()
{
    method = TRESTRequestMethod::Get;
    accept.clear();
    m_resource.clear();
    m_params.clear();
}

bool TRESTRequest::hasBody() const
{
    return std::any_of(m_params.cbegin(), m_params.cend(), [](const TRESTRequestParameter& p) {
        return p.kind == TRESTParameterKind::RequestBody;
    });
}

// Only GetOrPost parameters, in the order they were added, joined as name=value with "&". Those
// marked doNotEncode go in raw.
QString TRESTRequest::queryString() const
{
    QStringList pairs;
    for (const TRESTRequestParameter& p : m_params) {
        if (p.kind != TRESTParameterKind::GetOrPost)
            continue;
        pairs.append(p.doNotEncode ? p.name + QLatin1Char('=') + p.value
                                   : UrlEncode(p.name) + QLatin1Char('=') + UrlEncode(p.value));
    }
    return pairs.join(QLatin1Char('&'));
}

QByteArray TRESTRequest::formBody() const
{
    return queryString().toUtf8();
}

// A placeholder with no matching segment is replaced by nothing.
QString TRESTRequest::fullUrl() const
{
    // Placeholders are replaced in one pass, so a value that itself looks like "{name}" stays as it is.
    QString resource;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& match : PlaceholderPattern().globalMatch(m_resource)) {
        resource += QStringView(m_resource).mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        for (const TRESTRequestParameter& p : m_params) {
            if (p.kind == TRESTParameterKind::UrlSegment && p.name.compare(name, Qt::CaseInsensitive) == 0) {
                resource += p.value;
                break;
            }
        }
        last = match.capturedEnd();
    }
    resource += QStringView(m_resource).mid(last);

    QString url = m_client.baseUrl;
    if (!resource.isEmpty()) {
        // Leaves exactly one slash between base and resource. "…/api/" + "/x" drops one slash,
        // "…/api" + "x" adds one, and a resource that starts with "?" is appended directly.
        const bool slashEnd = url.endsWith(QLatin1Char('/'));
        const bool slashStart = resource.startsWith(QLatin1Char('/'));
        if (slashEnd && slashStart)
            url.chop(1);
        else if (!slashEnd && !slashStart && !resource.startsWith(QLatin1Char('?')))
            url += QLatin1Char('/');
        url += resource;
    }
    // A POST without a body sends its GetOrPost values as the form body, so they stay out of the
    // URL. Otherwise they are added as a query, after "&" when the URL already has a "?".
    const bool formPost = method == TRESTRequestMethod::Post && !hasBody();
    const QString query = formPost ? QString() : queryString();
    if (!query.isEmpty())
        url += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
    return url;
}

// Throws EQuillonError for a missing handle, a refused option, a bad header or a failed transport.
// HTTP error statuses are not thrown; they come back in the response. The response is cleared
// first, so after a throw it stays empty.
void TRESTRequest::execute()
{
    auto* curl = static_cast<CURL*>(m_client.m_handle);
    if (!curl)
        throw EQuillonError(QStringLiteral("The network library could not be started."));
    m_response.clear();
    // Keeps the handle's live connections and TLS sessions while dropping the last request's options.
    curl_easy_reset(curl);

    const QString url = fullUrl();
    const QByteArray urlBytes = url.toUtf8();
    TTransfer transfer;
    transfer.limit = m_client.maxResponseBytes;
    // curl writes its detailed message here. The buffer lives in this frame, which is why the
    // handle is reset before any return.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Set(curl, CURLOPT_URL, urlBytes.constData());
    Set(curl, CURLOPT_PROTOCOLS_STR, "https");
    // No signals from curl, timeouts included, since transfers may run off the main thread.
    Set(curl, CURLOPT_NOSIGNAL, 1L);
    Set(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // HTTP/1.1 only. The TLS minimum and maximum are both 1.2, so exactly TLS 1.2 is used.
    Set(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    Set(curl, CURLOPT_SSLVERSION,
        static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    Set(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host; the same checks apply to an HTTPS proxy.
    Set(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    Set(curl, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    Set(curl, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    const QByteArray caBundle = m_client.caBundle.toLocal8Bit();
    if (!caBundle.isEmpty()) {
        // Added to the system's certificates (the default CA folder stays in use).
        Set(curl, CURLOPT_CAINFO, caBundle.constData());
        Set(curl, CURLOPT_PROXY_CAINFO, caBundle.constData());
    }
    // At least 1 ms, because 0 would mean curl's own default.
    Set(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, m_client.connectTimeoutMs)));
    Set(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Fails when fewer than 1 byte a second arrive for the read timeout, rounded up to whole
    // seconds: 2500 ms gives 3 s, and 0 gives 1 s.
    Set(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, (m_client.readTimeoutMs + 999) / 1000)));
    // Redirects are not followed; a 3xx answer comes back as the response.
    Set(curl, CURLOPT_FOLLOWLOCATION, 0L);

    // An empty proxy string also keeps proxies named by environment variables out.
    const QByteArray proxy = m_client.proxyServer.trimmed().toUtf8();
    const QByteArray proxyUser = m_client.proxyUsername.toUtf8();
    const QByteArray proxyPassword = m_client.proxyPassword.toUtf8();
    // Set even when empty, for the reason given above.
    Set(curl, CURLOPT_PROXY, proxy.constData());
    if (!proxy.isEmpty()) {
        // With port 0, the port comes from the proxy string or curl's default.
        if (m_client.proxyPort > 0)
            Set(curl, CURLOPT_PROXYPORT, static_cast<long>(m_client.proxyPort));
        if (!proxyUser.isEmpty() || !proxyPassword.isEmpty()) {
            Set(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            Set(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            // curl uses whichever authentication method the proxy offers.
            Set(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
        }
    }

    Set(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    Set(curl, CURLOPT_WRITEDATA, &transfer);
    Set(curl, CURLOPT_HEADERFUNCTION, &WriteHeader);
    Set(curl, CURLOPT_HEADERDATA, &transfer);

    // Headers: Accept first, then the parameters in their order.
    TSlist headers;
    // Looks for the request's own Accept and User-Agent first, so the defaults are not sent a
    // second time.
    bool ownAccept = false;
    bool ownUserAgent = false;
    for (const TRESTRequestParameter& p : m_params) {
        if (p.kind != TRESTParameterKind::HttpHeader)
            continue;
        ownAccept = ownAccept || p.name.compare(QLatin1String("Accept"), Qt::CaseInsensitive) == 0;
        ownUserAgent = ownUserAgent || p.name.compare(QLatin1String("User-Agent"), Qt::CaseInsensitive) == 0;
    }
    // The request's Accept overrides the client's; when both are empty, no Accept header is sent.
    const QString acceptValue = accept.isEmpty() ? m_client.accept : accept;
    if (!ownAccept && !acceptValue.isEmpty())
        Append(headers, HeaderLine(QStringLiteral("Accept"), acceptValue));
    if (!ownUserAgent)
        Append(headers, "User-Agent: Quillon/" + GetFileVersion().text().toLatin1());
    // An "Expect:" with no value makes curl leave that header out.
    Append(headers, "Expect:"); // no 100-continue round trip before a body

    QByteArray body;
    QString bodyType;
    for (const TRESTRequestParameter& p : m_params) {
        if (p.kind == TRESTParameterKind::HttpHeader) {
            // Names and values are URL-encoded unless doNotEncode is set; HeaderLine then refuses
            // a bad name or a value with a line break.
            Append(headers, p.doNotEncode ? HeaderLine(p.name, p.value)
                                          : HeaderLine(UrlEncode(p.name), UrlEncode(p.value)));
        } else if (p.kind == TRESTParameterKind::RequestBody) {
            body = p.value.toUtf8();
            bodyType = p.contentType;
        }
    }
    const bool withBody = hasBody();
    // A POST without a body sends its parameters as a form, matching fullUrl, which leaves them
    // out of the query.
    if (method == TRESTRequestMethod::Post && !withBody) {
        body = formBody();
        bodyType = QStringLiteral("application/x-www-form-urlencoded");
    }
    // Content-Type is sent only with a body or for a POST, so a PUT without a body has none.
    if (!bodyType.isEmpty() && (withBody || method == TRESTRequestMethod::Post))
        Append(headers, HeaderLine(QStringLiteral("Content-Type"), bodyType));

    switch (method) {
    case TRESTRequestMethod::Get:
        Set(curl, CURLOPT_HTTPGET, 1L);
        break;
    case TRESTRequestMethod::Post:
        Set(curl, CURLOPT_POST, 1L);
        break;
    case TRESTRequestMethod::Put:
        Set(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    case TRESTRequestMethod::Delete:
        Set(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    // POST and PUT always carry a body, which may be empty and then gives a length of 0; DELETE
    // carries one only when it was given. curl reads the body from `body` in this frame while the
    // transfer runs.
    if (method != TRESTRequestMethod::Get && (withBody || method != TRESTRequestMethod::Delete)) {
        Set(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        Set(curl, CURLOPT_POSTFIELDS, body.constData());
    }
    Set(curl, CURLOPT_HTTPHEADER, headers.get());

    // Only the exchange itself may leave this thread; its callbacks touch nothing but `transfer`.
    CURLcode code = CURLE_OK;
    long status = 0;
    // The status is read in the same task and stays 0 when no answer came.
    RunTransfer([curl, &code, &status] {
        code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    });
    if (StartupTraced()) {
        double seconds = 0;
        curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &seconds);
        // The path only: queries name businesses.
        TraceStartup(
            QStringLiteral("request %1 ms %2").arg(seconds * 1000.0, 0, 'f', 1).arg(QUrl(url).path()));
    }
    // The handle must not keep pointers into this frame; its connections stay.
    curl_easy_reset(curl);
    // After a transport failure the response stays cleared.
    if (code != CURLE_OK)
        RaiseTransportError(code, errorBuffer, url, transfer, m_client);

    // The status text and headers are those of the last status line, that is, the final answer.
    m_response.assign(static_cast<int>(status), transfer.statusText, std::move(transfer.headers),
                      std::move(transfer.body));
}
