// The redirect URIs registered for the sandbox's applications, checked as HMRC's Developer Hub
// checks them and matched exactly (scheme, host, port, path, query) as its authorise page does.
#include "SandboxService.h"

#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>

namespace sandbox {

namespace {

// RegisterRedirectUri refuses a new URI once this many are stored, but re-registering one already
// held still succeeds, even at the cap.
const std::size_t kMostRedirectUris = 5;

bool IpAddress(const QString& host)
{
    const std::string text = host.toStdString();
    unsigned char address[16];
    return inet_pton(AF_INET, text.c_str(), address) == 1 || inet_pton(AF_INET6, text.c_str(), address) == 1;
}

// Why HMRC would not register the URI; empty when it would.
std::string RedirectUriProblem(const std::string& uri)
{
    // The two out-of-band URNs are accepted before any URL parsing, so they skip the host,
    // fragment and scheme checks below.
    if (uri == "urn:ietf:wg:oauth:2.0:oob" || uri == "urn:ietf:wg:oauth:2.0:oob:auto")
        return {};
    const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
    // Rejects a bare path, a schemeless string, and a URL with a scheme but no host.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return "is not an absolute URI";
    if (url.hasFragment())
        return "has a fragment";
    // This test comes before the scheme test, so an https URI with a literal IP host is refused
    // too.
    if (IpAddress(url.host()))
        return "uses an IP address, not a DNS name";
    if (url.scheme() == QLatin1String("https"))
        return {};
    if (url.scheme() == QLatin1String("http"))
        return url.host() == QLatin1String("localhost")
                   ? std::string()
                   : "uses HTTP, which only installed applications may, at http://localhost";
    return "is neither HTTPS nor http://localhost";
}

} // namespace

bool TSandboxService::RegisterRedirectUri(const std::string& uri, std::string* error)
{
    // The check reads no shared state, so it runs before the lock is taken.
    const std::string problem = RedirectUriProblem(uri);
    std::lock_guard lock(m_mutex);
    const auto fail = [error](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!problem.empty())
        return fail("The redirect URI " + problem);
    // A duplicate is accepted without being added. It is tested before the cap, so the list never
    // holds the same URI twice.
    if (RegisteredRedirectUriLocked(uri))
        return true;
    if (m_redirectUris.size() >= kMostRedirectUris)
        return fail("An application has at most five redirect URIs");
    m_redirectUris.push_back(uri);
    return true;
}

std::vector<std::string> TSandboxService::RedirectUris() const
{
    std::lock_guard lock(m_mutex);
    return m_redirectUris;
}

// The caller must hold m_mutex. The comparison is exact, so URIs that differ only in case or in a
// trailing slash count as different.
bool TSandboxService::RegisteredRedirectUriLocked(const std::string& uri) const
{
    return std::find(m_redirectUris.begin(), m_redirectUris.end(), uri) != m_redirectUris.end();
}

} // namespace sandbox
