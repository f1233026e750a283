#pragma once

// A port on 127.0.0.1 held by the test while the object lives. A listening port takes connections
// but never answers them; one that does not listen refuses them.
class TLocalPort
{
public:
    explicit TLocalPort(bool listening);
    ~TLocalPort();
    TLocalPort(const TLocalPort&) = delete;
    TLocalPort& operator=(const TLocalPort&) = delete;

    int port = 0;

private:
    int m_socket;
};
