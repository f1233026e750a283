#pragma once

#include "SandboxService.h"

#include <memory>
#include <string>
#include <thread>

namespace sandbox {

// The offline sandbox on HTTPS at 127.0.0.1: makes its CA and server certificate in the given
// folder, listens on a free port (or the one asked for), writes Quillon.conf beside them and
// serves TSandboxService from a thread of its own. HMRC's sign-in page alone is also served on plain
// HTTP at 127.0.0.1, so that a browser opens it without trusting the sandbox's CA; every other path
// answers 404 there. Stop() (or the destructor) must be called from another thread than the
// server's handlers.
class TSandboxServer
{
public:
    explicit TSandboxServer(std::string folder);
    ~TSandboxServer();
    TSandboxServer(const TSandboxServer&) = delete;
    TSandboxServer& operator=(const TSandboxServer&) = delete;

    // Before Start: keep the state in <folder>/state.json, taken up at start when it is there
    // (Start fails, leaving it as it is, when it cannot be read) and written after every change and
    // at Stop. The certificates are still made afresh; Quillon.conf names the kept credentials.
    void KeepState(bool keep) { m_keepState = keep; }
    // Before Start: the port of the loopback redirect URI registered for the applications
    // (http://localhost:<port>/, named in Quillon.conf as [HMRC] LoopbackRedirectUri). The sandbox
    // never listens there: the program does. 0 (the default): a port free at start.
    void SetLoopbackPort(int port) { m_loopbackPort = port; }
    // Before Start: make this many test businesses in varied states at a fresh start (not when a
    // kept state is taken up), written with their sign-ins to <folder>/test-users.json.
    void SetStartingTestUsers(int count) { m_startingTestUsers = count; }
    bool Start(std::string* error = nullptr, int port = 0, int signInPort = 0);
    void Stop();

    int Port() const { return m_port; }
    std::string BaseUrl() const; // https://127.0.0.1:<port>
    int SignInPort() const { return m_signInPort; }
    std::string SignInBaseUrl() const; // http://127.0.0.1:<signInPort>: GET and POST /oauth/authorize
    std::string ConfigPath() const;    // <folder>/Quillon.conf
    const std::string& LoopbackRedirectUri() const { return m_loopbackRedirectUri; }
    std::string CaPath() const;        // <folder>/ca.pem
    std::string StatePath() const;     // <folder>/state.json
    std::string TestUsersPath() const; // <folder>/test-users.json
    const std::string& Folder() const { return m_folder; }
    TSandboxService& Service() { return *m_service; }

    // Ready-made sign-ins for people and tests: a test organisation that can grant authority and a
    // vendor account, both with passwords made at start.
    const TSandboxService::TTestUser& TestUser() const { return m_testUser; }
    const std::string& AccountEmail() const { return m_accountEmail; }
    const std::string& AccountPassword() const { return m_accountPassword; }

private:
    bool WriteConfig(std::string* error) const;
    bool SetUpState(std::string* error);
    bool RegisterLoopbackRedirect(std::string* error);

    struct TImpl;
    std::unique_ptr<TImpl> m_impl;
    std::unique_ptr<TSandboxService> m_service;
    std::thread m_thread;
    std::thread m_signInThread;
    std::string m_folder;
    int m_port = 0;
    int m_signInPort = 0;
    int m_loopbackPort = 0;
    int m_startingTestUsers = 0;
    std::string m_loopbackRedirectUri;
    bool m_keepState = false;
    bool m_keeping = false; // the state file is being written
    TSandboxService::TTestUser m_testUser;
    std::string m_accountEmail;
    std::string m_accountPassword;
};

} // namespace sandbox
