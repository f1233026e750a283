/*
 * Reserves a free loopback TCP port: it binds to port zero so the system picks one, then reads the
 * chosen number back.
 */
#include "LocalPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TLocalPort::TLocalPort(bool listening) : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero from the value-initialisation above, so bind takes any free port.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    if (listening)
        ::listen(m_socket, 4);
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    // getsockname has filled in the port the system chose.
    port = ntohs(address.sin_port);
}

TLocalPort::~TLocalPort()
{
    ::close(m_socket);
}
