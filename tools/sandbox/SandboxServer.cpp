#include "SandboxServer.h"

#include "Certificates.h"
#include "RawCapture.h"
#include "app/Config.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sandbox {

struct TSandboxServer::TImpl
{
    std::unique_ptr<httplib::SSLServer> server;
    std::unique_ptr<httplib::Server> signIn;
};

namespace {

TSandboxRequest FromHttplib(const httplib::Request& request)
{
    TSandboxRequest converted;
    converted.method = request.method;
    converted.path = request.path;
    converted.target = request.target;
    const std::size_t question = request.target.find('?');
    if (question != std::string::npos)
        converted.query = ParseFormText(request.target.substr(question + 1));
    if (!TakeRawRequestHeaders(request.ssl, converted.headers)) {
        for (const auto& [name, value] : request.headers) {
            // The transport's own notes on the peer are not the client's headers.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
                name == "LOCAL_PORT")
                continue;
            converted.headers.emplace_back(name, value);
        }
    }
    converted.body = request.body;
    if (converted.contentType() == "application/x-www-form-urlencoded")
        converted.form = ParseFormText(request.body);
    return converted;
}

void Answer(const httplib::Request& request, httplib::Response& response, const TSandboxReply& reply,
            const TSandboxService& service)
{
    service.Pause(reply.delayMs);
    if (reply.drop == TSandboxReply::TDrop::Close) {
        // Nothing at all reaches the client: the socket goes away under the TLS session.
        if (request.ssl)
            ::shutdown(SSL_get_fd(request.ssl), SHUT_RDWR);
        response.status = 500;
        return;
    }
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    if (reply.drop == TSandboxReply::TDrop::Truncate) {
        const std::string body = reply.body.empty() ? std::string(64, ' ') : reply.body;
        response.set_content_provider(
            body.size(), reply.contentType.empty() ? "application/octet-stream" : reply.contentType,
            [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                sink.write(body.data(), body.size() / 2);
                return false; // ends the connection with the body half sent
            });
        return;
    }
    if (!reply.contentType.empty())
        response.set_content(reply.body, reply.contentType);
    else if (!reply.body.empty())
        response.set_content(reply.body, "application/octet-stream");
}

void Configure(httplib::Server& server, std::size_t threads)
{
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_keep_alive_max_count(1000);
    // Head and body go out in separate writes: without this, Nagle's algorithm holds the second one
    // until the client's delayed acknowledgement (some 40 ms) on every kept-alive request.
    server.set_tcp_nodelay(true);
    server.set_read_timeout(60, 0);
    server.set_write_timeout(60, 0);
}

// The port bound on 127.0.0.1: the one asked for, else any free one; -1 when neither.
int Bind(httplib::Server& server, int port)
{
    if (port > 0)
        return server.bind_to_port("127.0.0.1", port) ? port : -1;
    return server.bind_to_any_port("127.0.0.1");
}

// A port nothing listens on at 127.0.0.1 just now; 0 when none can be found.
int FreeLoopbackPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

// Written whole or not at all, readable by the owner only: the files hold passwords and secrets.
bool WritePrivateFile(const std::string& path, const std::string& text, std::string* error)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        ::chmod(temporary.c_str(), S_IRUSR | S_IWUSR);
        file << text;
        if (!file.flush()) {
            if (error)
                *error = "cannot write " + temporary;
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

void Listen(httplib::Server& server, std::thread& thread)
{
    thread = std::thread([&server] { server.listen_after_bind(); });
    for (int i = 0; i < 500 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace

TSandboxServer::TSandboxServer(std::string folder)
    : m_impl(std::make_unique<TImpl>()), m_folder(std::move(folder))
{}

TSandboxServer::~TSandboxServer()
{
    Stop();
}

std::string TSandboxServer::BaseUrl() const
{
    return "https://127.0.0.1:" + std::to_string(m_port);
}

std::string TSandboxServer::SignInBaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_signInPort);
}

std::string TSandboxServer::ConfigPath() const
{
    return m_folder + "/Quillon.conf";
}

std::string TSandboxServer::CaPath() const
{
    return m_folder + "/ca.pem";
}

std::string TSandboxServer::StatePath() const
{
    return m_folder + "/state.json";
}

std::string TSandboxServer::TestUsersPath() const
{
    return m_folder + "/test-users.json";
}

bool TSandboxServer::Start(std::string* error, int port, int signInPort)
{
    // A client that goes away while we write must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    ::mkdir(m_folder.c_str(), 0700);
    TCertificateFiles files;
    if (!MakeCertificates(m_folder, files, error))
        return false;
    m_impl->server = std::make_unique<httplib::SSLServer>(files.serverCert.c_str(), files.serverKey.c_str());
    httplib::SSLServer& server = *m_impl->server;
    if (!server.is_valid()) {
        if (error)
            *error = "cannot set up TLS with the certificate files";
        return false;
    }
    Configure(server, 16);
    server.set_payload_max_length(64 * 1024 * 1024);
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Answer(request, response, m_service->Handle(FromHttplib(request)), *m_service);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.Patch(".*", handler);

    m_port = Bind(server, port);
    if (m_port <= 0) {
        if (error)
            *error = "cannot listen on 127.0.0.1";
        return false;
    }

    // The page a person's browser opens: nothing else of the sandbox is reachable without TLS.
    m_impl->signIn = std::make_unique<httplib::Server>();
    httplib::Server& signIn = *m_impl->signIn;
    Configure(signIn, 4);
    signIn.set_payload_max_length(64 * 1024);
    const auto signInHandler = [this](const httplib::Request& request, httplib::Response& response) {
        if (request.path != "/oauth/authorize") {
            response.status = 404;
            response.set_content("<h1>Not found</h1>", "text/html; charset=utf-8");
            return;
        }
        Answer(request, response, m_service->Handle(FromHttplib(request)), *m_service);
    };
    signIn.Get(".*", signInHandler);
    signIn.Post(".*", signInHandler);
    m_signInPort = Bind(signIn, signInPort);
    if (m_signInPort <= 0) {
        if (error)
            *error = "cannot listen on 127.0.0.1 for the sign-in page";
        return false;
    }
    TSandboxEndpoints endpoints;
    endpoints.baseUrl = BaseUrl();
    m_service = std::make_unique<TSandboxService>(endpoints);
    if (!SetUpState(error) || !RegisterLoopbackRedirect(error) || !WriteConfig(error))
        return false;

    Listen(server, m_thread);
    Listen(signIn, m_signInThread);
    return true;
}

// The test organisation and vendor account to sign in with: those kept from the last start, else
// new ones; then the state file, when it is kept, is written from here on.
bool TSandboxServer::SetUpState(std::string* error)
{
    std::error_code missing;
    const bool restore = m_keepState && std::filesystem::symlink_status(StatePath(), missing).type() !=
                                            std::filesystem::file_type::not_found;
    if (restore && !m_service->LoadState(StatePath(), error))
        return false;
    const std::optional<TSandboxService::TTestUser> kept =
        restore ? m_service->SignInUser() : std::optional<TSandboxService::TTestUser>();
    m_testUser = kept ? *kept : m_service->CreateTestOrganisation();
    m_accountEmail = "sandbox.user@example.com";
    m_accountPassword = "Pw-" + m_testUser.password;
    if (!kept) {
        m_service->SetSignInUser(m_testUser);
        m_service->AddVendorAccount(m_accountEmail, m_accountPassword);
        if (m_startingTestUsers > 0 &&
            !WritePrivateFile(
                TestUsersPath(),
                TestUsersJson(m_service->CreateTestOrganisations(m_startingTestUsers)).write() + "\n", error))
            return false;
    }
    // The practice's business shows a filled penalties window (an active point, an LPP with
    // interest) and two HMRC Assist messages; scenario choices are not kept, so set at every start.
    m_service->SetScenario(m_testUser.vrn, "penalties", "MULTIPLE_PENALTIES");
    m_service->SetScenario(m_testUser.vrn, "assist", "MULTIPLE_FEEDBACK");
    m_keeping = m_keepState && m_service->KeepStateIn(StatePath(), error);
    return m_keeping || !m_keepState;
}

// The loopback redirect URI the program listens on for the browser's return.
bool TSandboxServer::RegisterLoopbackRedirect(std::string* error)
{
    const int port = m_loopbackPort > 0 ? m_loopbackPort : FreeLoopbackPort();
    if (port <= 0) {
        if (error)
            *error = "cannot find a free port for the loopback redirect URI";
        return false;
    }
    m_loopbackRedirectUri = "http://localhost:" + std::to_string(port) + "/";
    return m_service->RegisterRedirectUri(m_loopbackRedirectUri, error);
}

void TSandboxServer::Stop()
{
    if (m_service)
        m_service->Interrupt();
    if (m_impl->server)
        m_impl->server->stop();
    if (m_impl->signIn)
        m_impl->signIn->stop();
    if (m_thread.joinable())
        m_thread.join();
    if (m_signInThread.joinable())
        m_signInThread.join();
    if (m_keeping) {
        m_keeping = false;
        std::string error;
        if (!m_service->SaveState(StatePath(), &error))
            std::fprintf(stderr, "quillon-sandbox: %s\n", error.c_str());
        m_service->KeepStateIn({});
    }
}

bool TSandboxServer::WriteConfig(std::string* error) const
{
    const TSandboxCredentials credentials = m_service->Credentials();
    const TSandboxEndpoints& endpoints = m_service->Endpoints();
    const std::string base = BaseUrl();
    const std::pair<TConfigKey, std::string> values[] = {
        {TConfigKey::HmrcProductionUrl, base},
        {TConfigKey::HmrcSandboxUrl, base},
        {TConfigKey::HmrcClientId, credentials.clientId},
        {TConfigKey::HmrcClientSecret, credentials.clientSecret},
        {TConfigKey::SandboxClientId, credentials.sandboxClientId},
        {TConfigKey::SandboxClientSecret, credentials.sandboxClientSecret},
        {TConfigKey::SandboxApplicationToken, credentials.applicationToken},
        {TConfigKey::AuthorisationPageUrl, SignInBaseUrl()},
        {TConfigKey::RelayUrl, base},
        {TConfigKey::RelayPath, endpoints.relayPath},
        {TConfigKey::VendorSiteUrl, base},
        {TConfigKey::VendorQueryService, endpoints.vendorQueryService},
        {TConfigKey::VendorQueryReceipt, endpoints.vendorQueryReceipt},
        {TConfigKey::VendorServerDate, endpoints.vendorServerDate},
        {TConfigKey::VendorErrorReport, endpoints.vendorErrorReport},
        {TConfigKey::VendorSubmitReceipt, endpoints.vendorSubmitReceipt},
        {TConfigKey::VendorAccount, endpoints.vendorAccount},
        {TConfigKey::CaBundle, CaPath()},
    };
    std::string text =
        "; Written by quillon-sandbox: points Quillon at the offline sandbox on " + base + "\n";
    std::string section;
    for (const auto& [key, value] : values) {
        const std::string wanted = ConfigSection(key).toStdString();
        if (wanted != section) {
            text += (section.empty() ? "" : "\n") + std::string("[") + wanted + "]\n";
            section = wanted;
        }
        text += ConfigName(key).toStdString() + "=" + value + "\n";
        if (key == TConfigKey::AuthorisationPageUrl)
            text += "LoopbackRedirectUri=" + m_loopbackRedirectUri + "\n";
    }
    // It holds the client secrets: readable by the owner only.
    return WritePrivateFile(ConfigPath(), text, error);
}

} // namespace sandbox
