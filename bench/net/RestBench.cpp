// Median cost of one request through the REST client (new client, stored proxy setting, the
// fraud-prevention headers, request, answer) against a bare libcurl GET of the same address over a
// reused connection, both against the in-process sandbox on 127.0.0.1.
#include "SandboxServer.h"
#include "app/Global.h"
#include "hmrc/FraudPrevention.h"
#include "net/ProxySettings.h"
#include "net/RestClient.h"
#include "records/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <curl/curl.h>
#include <functional>
#include <vector>

namespace {

double MedianMicroseconds(int rounds, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    // Both variables point at the temporary folder and are set before the application and session
    // exist, so the session resolves its paths inside that folder and the run touches none of the
    // user's own files. The config path names a file that is never created.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + QStringLiteral("/data")));
    qputenv("QUILLON_CONFIG", QFile::encodeName(root.path() + QStringLiteral("/none.conf")));
    QCoreApplication app(argc, argv);
    TSession session;
    session.ResolvePaths();
    QDir().mkpath(session.DataFolder());

    sandbox::TSandboxServer server(root.path().toStdString() + "/sandbox");
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return 1;
    }
    // The override makes the sandbox answer the path /bench, and only that exact path because of
    // the anchors, with status 200 and one fixed obligation. Every timed request therefore gets
    // the same small answer.
    sandbox::TSandboxOverride rule;
    rule.pathRegex = "^/bench$";
    rule.status = 200;
    rule.body =
        R"({"obligations":[{"periodKey":"18A1","start":"2024-01-01","end":"2024-03-31","status":"O"}]})";
    server.Service().AddOverride(rule);
    const QString base = QString::fromStdString(server.BaseUrl());
    const QString ca = QString::fromStdString(server.CaPath());
    const int rounds = 200;

    // Times the gathering of the fraud-prevention headers on their own, so their share of the full
    // client request below can be seen.
    const double gather = MedianMicroseconds(
        rounds, [&] { (void)FraudPreventionHeaders(TFraudPreventionSources::system(session.Settings())); });

    // Each round builds a new client with the stored proxy setting and the headers, which is the
    // whole cost of one request. The run aborts on a wrong status or a missing period key, so a
    // failed request is never timed as a fast one.
    const double client = MedianMicroseconds(rounds, [&] {
        TRESTClient rest(base);
        rest.caBundle = ca;
        ApplyProxySettings(rest, session.Settings());
        TRESTResponse response;
        TRESTRequest request(rest, response);
        AddFraudPreventionHeaders(request, TFraudPreventionSources::system(session.Settings()));
        // The resource goes through a {what} segment that is filled with "bench", so the override
        // above matches and the cost of filling in the segment is timed too.
        request.setResource(QStringLiteral("/{what}"));
        request.setUrlSegment(QStringLiteral("what"), QStringLiteral("bench"));
        request.addHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer x"), true);
        request.execute();
        if (response.statusCode() != 200 ||
            response.jsonText(QStringLiteral("obligations.0.periodKey")).isEmpty())
            std::abort();
    });

    // This is the same request without the proxy setting, the fraud headers or Authorization, so
    // the gap between it and the figure above is what those additions cost.
    const double plain = MedianMicroseconds(rounds, [&] {
        TRESTClient rest(base);
        rest.caBundle = ca;
        TRESTResponse response;
        TRESTRequest request(rest, response);
        request.setResource(QStringLiteral("/bench"));
        request.execute();
        if (response.statusCode() != 200)
            std::abort();
    });

    CURL* curl = curl_easy_init();
    const std::string url = server.BaseUrl() + "/bench";
    const std::string caPath = server.CaPath();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caPath.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    // This first call is untimed and unchecked. It opens the connection and does the TLS
    // handshake, so the timed loop measures only requests over the connection it keeps.
    curl_easy_perform(curl); // the connection the loop reuses
    const double bare = MedianMicroseconds(rounds, [&] {
        if (curl_easy_perform(curl) != CURLE_OK)
            std::abort();
    });
    curl_easy_cleanup(curl);

    std::printf("fraud-prevention headers gathered: median %.0f us\n", gather);
    std::printf("REST client request (new client, proxy setting, headers, answer): median %.0f us\n", client);
    std::printf("REST client request alone (new client, answer): median %.0f us\n", plain);
    std::printf("bare libcurl GET over a reused connection: median %.0f us\n", bare);
    // For example, a client median of 900 us against a bare median of 300 us prints 3.00.
    std::printf("ratio: %.2f\n", client / bare);
    return 0;
}
