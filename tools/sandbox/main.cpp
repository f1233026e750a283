// quillon-sandbox: the offline stand-in for HMRC, the relay and the vendor's service.
#include "PracticeSeed.h"
#include "SandboxProxy.h"
#include "SandboxServer.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Usage()
{
    // Each option that takes a value must be followed by one; otherwise parsing falls through to
    // this text.
    std::fprintf(stderr, "usage: quillon-sandbox [--folder DIR] [--keep-state] [--port N] [--signin-port M]\n"
                         "                       [--loopback-port L] [--test-users K]\n"
                         "                       [--proxy [--proxy-credentials U:P]] [--rate-limit]\n"
                         "                       [--seed-practice DATA]\n"
                         "  DIR receives ca.pem, the server certificate and Quillon.conf (default: a new\n"
                         "  folder under the temporary folder); N is the HTTPS port and M the plain HTTP\n"
                         "  port of the sign-in page for the browser (default: any free one).\n"
                         "  L is the port of the loopback redirect URI http://localhost:L/ registered for\n"
                         "  the applications and named in Quillon.conf, where the program listens\n"
                         "  (default: a port free at start).\n"
                         "  --test-users K makes K test businesses in varied states at a fresh start and\n"
                         "  writes their sign-ins to DIR/test-users.json.\n"
                         "  --keep-state keeps the state (credentials, test user, vendor account, tokens,\n"
                         "  filed returns, ...) in DIR/state.json across restarts: taken up at start when\n"
                         "  it is there, written after every change and at the stop.\n"
                         "  --proxy also starts an HTTP proxy on 127.0.0.1 that tunnels to the sandbox,\n"
                         "  asking for the given Basic credentials when they are set.\n"
                         "  --rate-limit refuses API calls over HMRC's 3 a second with 429.\n"
                         "  --seed-practice DATA writes a new practice data folder DATA/Quillon (which\n"
                         "  must not exist): the test organisation, selected, then 5 test businesses in\n"
                         "  varied states with authority granted.\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::string folder;
    int port = 0;
    int signInPort = 0;
    int loopbackPort = 0;
    int testUsers = 0;
    bool withProxy = false;
    bool rateLimit = false;
    bool keepState = false;
    std::string proxyCredentials;
    std::string seedFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Options may come in any order; a repeated option keeps its last value.
        if (argument == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (argument == "--port" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, which means "any free port" or no test
            // users.
            port = std::atoi(argv[++i]);
        } else if (argument == "--signin-port" && i + 1 < argc) {
            signInPort = std::atoi(argv[++i]);
        } else if (argument == "--loopback-port" && i + 1 < argc) {
            loopbackPort = std::atoi(argv[++i]);
        } else if (argument == "--test-users" && i + 1 < argc) {
            testUsers = std::atoi(argv[++i]);
        } else if (argument == "--proxy") {
            withProxy = true;
        } else if (argument == "--proxy-credentials" && i + 1 < argc) {
            proxyCredentials = argv[++i];
        } else if (argument == "--rate-limit") {
            rateLimit = true;
        } else if (argument == "--seed-practice" && i + 1 < argc) {
            seedFolder = argv[++i];
        } else if (argument == "--keep-state") {
            keepState = true;
        } else {
            Usage();
            // Only --help or -h exit with 0; any unknown option or one missing its value exits
            // with 2 after the usage text.
            return argument == "--help" || argument == "-h" ? 0 : 2;
        }
    }
    if (folder.empty()) {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/quillon-sandbox-XXXXXX";
        // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder,
        // so pattern then holds the real path.
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "quillon-sandbox: cannot make a folder: %s\n", std::strerror(errno));
            return 1;
        }
        folder = pattern;
    }

    // Signals are taken by this thread alone, so the server's threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Must come before the server and proxy start, because threads created afterwards inherit this
    // blocked mask.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    sandbox::TSandboxServer server(folder);
    // These settings are applied before Start, which uses them.
    server.KeepState(keepState);
    server.SetLoopbackPort(loopbackPort);
    server.SetStartingTestUsers(testUsers);
    std::string error;
    if (!server.Start(&error, port, signInPort)) {
        std::fprintf(stderr, "quillon-sandbox: %s\n", error.c_str());
        return 1;
    }
    // Seeding runs only after the server has started, because it needs the running service and its
    // test user.
    if (!seedFolder.empty() &&
        !sandbox::SeedPracticeData(server.Service(), server.TestUser(), seedFolder, &error)) {
        std::fprintf(stderr, "quillon-sandbox: %s\n", error.c_str());
        return 1;
    }
    // The limit is set after seeding, so the seeding calls are made before it is in force.
    if (rateLimit)
        server.Service().SetRateLimit(sandbox::TRateLimit::kHmrc);
    sandbox::TSandboxProxy proxy;
    if (withProxy) {
        // Split at the first colon: "u:p:q" gives user "u" and password "p:q"; without a colon the
        // whole text is the user and the password is empty.
        const std::size_t colon = proxyCredentials.find(':');
        if (!proxyCredentials.empty())
            proxy.RequireCredentials(proxyCredentials.substr(0, colon),
                                     colon == std::string::npos ? std::string()
                                                                : proxyCredentials.substr(colon + 1));
        if (!proxy.Start(&error)) {
            std::fprintf(stderr, "quillon-sandbox: proxy: %s\n", error.c_str());
            return 1;
        }
    }
    const auto& user = server.TestUser();
    // One key=value line per item on stdout, for a launching script to read.
    std::printf("port=%d\n", server.Port());
    std::printf("url=%s\n", server.BaseUrl().c_str());
    std::printf("signin-url=%s/oauth/authorize\n", server.SignInBaseUrl().c_str());
    std::printf("loopback-redirect-uri=%s\n", server.LoopbackRedirectUri().c_str());
    if (withProxy)
        std::printf("proxy=127.0.0.1:%d\n", proxy.Port());
    std::printf("config=%s\n", server.ConfigPath().c_str());
    std::printf("ca=%s\n", server.CaPath().c_str());
    std::printf("test-user-id=%s\ntest-user-password=%s\ntest-user-vrn=%s\n", user.userId.c_str(),
                user.password.c_str(), user.vrn.c_str());
    std::printf("account-email=%s\naccount-password=%s\n", server.AccountEmail().c_str(),
                server.AccountPassword().c_str());
    // Flushed so a reader on a pipe gets all the lines now, before the process blocks waiting for
    // a signal.
    std::fflush(stdout);

    int received = 0;
    // Blocks until SIGINT, SIGTERM or SIGHUP arrives; the signal number is not used, since all
    // three stop the sandbox the same way.
    sigwait(&stopSignals, &received);
    // The proxy is stopped before the server it tunnels to.
    proxy.Stop();
    server.Stop();
    return 0;
}
