// Times one RestrictedRetrieve (client object, fraud-prevention headers, request, answer) against
// the in-process sandbox, and one bare libcurl GET of the same address over a reused connection.
// Run on a Release build: bench_hmrc [rounds] [--retrieval-only (for a profiler)]

#include "CountingPrompts.h"
#include "SandboxServer.h"
#include "app/Config.h"
#include "app/Global.h"
#include "app/Prompts.h"
#include "hmrc/FraudPrevention.h"
#include "hmrc/Retrieval.h"
#include "net/ProxySettings.h"
#include "records/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <functional>
#include <string>
#include <vector>

namespace {

double MedianMicroseconds(int rounds, const std::function<void()>& action)
{
    std::vector<double> times;
    times.reserve(static_cast<size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        action();
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", QByteArray(root.path().toUtf8() + "/data"));
    qputenv("XDG_CONFIG_HOME", QByteArray(root.path().toUtf8() + "/config"));
    QCoreApplication app(argc, argv);

    sandbox::TSandboxServer server((root.path() + QStringLiteral("/sandbox")).toStdString());
    QDir().mkpath(root.path() + QStringLiteral("/sandbox"));
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return 1;
    }
    qputenv("QUILLON_CONFIG", QByteArray::fromStdString(server.ConfigPath()));
    TSession session;
    session.ResolvePaths();
    QDir().mkpath(session.DataFolder());
    session.Store().LoadData();
    const std::string vrn = "123456789";
    TJSON_Client business;
    business.SearchRef = QStringLiteral("Bench Ltd");
    business.Vrn = QString::fromStdString(vrn);
    session.Store().SetClientIndex(session.Store().AddClient(business));
    const sandbox::TTokenPair tokens = server.Service().IssueTokens({vrn});
    session.Store().UpdateTokens(QString::fromStdString(tokens.accessToken),
                                 QString::fromStdString(tokens.refreshToken));
    TCountingPrompts prompts;
    SetPromptHandler(&prompts);
    // The settings file was just written (the device id is made on first use): a program files
    // returns long after it last wrote it, and its reads then take the settled file as it was.
    (void)FraudPreventionHeaders(TFraudPreventionSources::system(session.Settings()));
    QThread::sleep(3);

    const QDate to = QDate::currentDate();
    const QDate from = to.addYears(-1).addDays(1);
    const QString access = session.Store().GetToken(TClientIO_Token::ciotAccess);
    const QString refresh = session.Store().GetToken(TClientIO_Token::ciotRefresh);
    size_t retrievedBytes = 0;
    const auto retrieve = [&] {
        const TOutcome<TRetrievedList> retrieved = RestrictedRetrieve(
            session, TVATRequestKind::vrkOpenObligations, business.Vrn, access, from, to, refresh);
        const int status = retrieved ? retrieved->statusCode : retrieved.Failure().statusCode;
        if (status != 200) {
            std::fprintf(stderr, "retrieval failed: %d\n", status);
            std::exit(1);
        }
        retrievedBytes = static_cast<size_t>(retrieved->content.toUtf8().size());
    };

    const std::string url = server.BaseUrl() + "/organisations/vat/" + vrn +
                            "/obligations?from=" + FormatApiDate(from).toStdString() +
                            "&to=" + FormatApiDate(to).toStdString() + "&status=O";
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/vnd.hmrc.1.0+json");
    headers = curl_slist_append(headers, ("Authorization: Bearer " + tokens.accessToken).c_str());
    // The same request as the retrieval's, with its fraud-prevention headers gathered once: the
    // sandbox checks them on every VAT request, which costs it far more than the bare request.
    curl_slist* sameHeaders = nullptr;
    for (curl_slist* h = headers; h; h = h->next)
        sameHeaders = curl_slist_append(sameHeaders, h->data);
    for (const auto& [name, value] :
         FraudPreventionHeaders(TFraudPreventionSources::system(session.Settings())))
        sameHeaders =
            curl_slist_append(sameHeaders, (name + QStringLiteral(": ") + value).toUtf8().constData());
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CAINFO, server.CaPath().c_str());
    curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                         static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    const auto bare = [&] {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        body.clear();
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK ||
            (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), status != 200)) {
            std::fprintf(stderr, "bare GET failed\n");
            std::exit(1);
        }
    };
    const auto same = [&] {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, sameHeaders);
        body.clear();
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK ||
            (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), status != 200)) {
            std::fprintf(stderr, "GET with the same headers failed\n");
            std::exit(1);
        }
    };

    // For a profiler: the retrieval alone, many times over.
    if (argc > 2 && std::string(argv[2]) == "--retrieval-only") {
        for (int i = 0; i < rounds; ++i)
            retrieve();
        return 0;
    }

    // Warm both: connections, TLS sessions, first-use caches.
    for (int i = 0; i < 20; ++i) {
        retrieve();
        bare();
        same();
    }
    // Interleaved halves, so that a busy machine weighs on both alike.
    const double retrieveA = MedianMicroseconds(rounds / 2, retrieve);
    const double bareA = MedianMicroseconds(rounds / 2, bare);
    const double sameA = MedianMicroseconds(rounds / 2, same);
    const double sameB = MedianMicroseconds(rounds / 2, same);
    const double bareB = MedianMicroseconds(rounds / 2, bare);
    const double retrieveB = MedianMicroseconds(rounds / 2, retrieve);
    // Where the time of one retrieval goes besides the request.
    const double headersMedian = MedianMicroseconds(rounds / 2, [&] {
        (void)FraudPreventionHeaders(TFraudPreventionSources::system(session.Settings()));
    });
    // The project's REST client alone, same address and Authorization, no fraud-prevention headers.
    const double restMedian = MedianMicroseconds(rounds / 2, [&] {
        TRESTClient client(QString::fromStdString(server.BaseUrl()));
        client.accept = QStringLiteral("application/vnd.hmrc.1.0+json");
        TRESTResponse response;
        TRESTRequest request(client, response);
        request.setResource(QString::fromStdString(url.substr(server.BaseUrl().size())));
        request.addHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + access, true);
        request.execute();
    });
    const double createMedian = MedianMicroseconds(rounds / 2, [&] { const TMTDVAT mtd(session); });
    // The bare GET again, each after an untimed pause as long as the retrieval's own work before its
    // request: on a small virtual machine a server thread that has gone idle is slow to wake, which
    // the back-to-back GETs never meet and the retrieval always does.
    const auto pauseThenBare = [&] {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double, std::micro>(createMedian);
        while (std::chrono::steady_clock::now() < until) {
        }
        const auto start = std::chrono::steady_clock::now();
        bare();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> paused;
    for (int i = 0; i < rounds / 2; ++i)
        paused.push_back(pauseThenBare());
    std::sort(paused.begin(), paused.end());
    const double pausedMedian = paused[paused.size() / 2];
    // Interleaved: a retrieval, a bare GET and a GET with the same headers in turn, so that each
    // request follows other work of the client, as it does in the program.
    std::vector<double> mixed[3];
    const std::function<void()> turns[] = {retrieve, bare, same};
    for (int i = 0; i < rounds / 2; ++i) {
        for (int k = 0; k < 3; ++k) {
            const auto start = std::chrono::steady_clock::now();
            turns[k]();
            mixed[k].push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    for (auto& times : mixed)
        std::sort(times.begin(), times.end());
    const double mixedRetrieve = mixed[0][mixed[0].size() / 2];
    const double mixedBare = mixed[1][mixed[1].size() / 2];
    const double mixedSame = mixed[2][mixed[2].size() / 2];
    const double retrieveMedian = (retrieveA + retrieveB) / 2;
    const double bareMedian = (bareA + bareB) / 2;
    const double sameMedian = (sameA + sameB) / 2;

    std::printf("rounds: %d, answer: %zu bytes (bare %zu)\n", rounds, retrievedBytes, body.size());
    std::printf("RestrictedRetrieve median: %.1f us\n", retrieveMedian);
    std::printf("bare libcurl GET median:   %.1f us (Accept and Authorization only)\n", bareMedian);
    std::printf("libcurl GET with the same headers: %.1f us\n", sameMedian);
    std::printf("ratio to the bare GET: %.2fx (target at most 1.5x)\n", retrieveMedian / bareMedian);
    std::printf("ratio to the GET with the same headers: %.2fx\n", retrieveMedian / sameMedian);
    std::printf("bare libcurl GET after the same client-side pause: %.1f us (ratio %.2fx)\n", pausedMedian,
                retrieveMedian / pausedMedian);
    std::printf(
        "interleaved: RestrictedRetrieve %.1f us, bare GET %.1f us (ratio %.2fx), same headers %.1f us "
        "(ratio %.2fx)\n",
        mixedRetrieve, mixedBare, mixedRetrieve / mixedBare, mixedSame, mixedRetrieve / mixedSame);
    std::printf("REST client GET (no fraud headers): %.1f us\n", restMedian);
    std::printf("of which: fraud-prevention headers %.1f us, whole client object %.1f us\n", headersMedian,
                createMedian);
    // Each source of the gathering alone.
    const TFraudPreventionSources sources = TFraudPreventionSources::system(session.Settings());
    QString manufacturer, model;
    const struct
    {
        const char* name;
        std::function<void()> gather;
    } parts[] = {
        {"device id", [&] { (void)sources.deviceId(); }},
        {"local IPs", [&] { (void)sources.ipAddresses(); }},
        {"MAC addresses", [&] { (void)sources.macAddresses(); }},
        {"time and offset", [&] { (void)sources.now().offsetFromUtc(); }},
        {"screens", [&] { (void)sources.screens(); }},
        {"operating system", [&] { (void)sources.os(); }},
        {"manufacturer and model", [&] { sources.manufacturerAndModel(manufacturer, model); }},
        {"account e-mail", [&] { (void)sources.accountEmail(); }},
        {"window size", [&] { (void)sources.windowSize(); }},
        {"proxy settings",
         [&] {
             TRESTClient client;
             ApplyProxySettings(client, session.Settings());
         }},
    };
    std::printf("sources:");
    for (const auto& part : parts)
        std::printf(" %s %.1f us;", part.name, MedianMicroseconds(rounds / 2, part.gather));
    std::printf("\nprompts shown: %d\n", prompts.shown);

    SetPromptHandler(nullptr);
    curl_slist_free_all(headers);
    curl_slist_free_all(sameHeaders);
    curl_easy_cleanup(curl);
    server.Stop();
    return prompts.shown == 0 ? 0 : 1;
}
