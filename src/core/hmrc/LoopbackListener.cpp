/*
 * Runs a short-lived HTTP server on the loopback addresses for the browser's return from an
 * authorisation page. Listen opens an IPv4 and an IPv6 server on the redirect's port and starts a
 * single-shot timer. Accept adopts each new connection as a child socket, and Read waits until a
 * whole request head has arrived. Answer then checks path, method and state, replies with a small
 * page or a refusal, and signals the code or error. m_done, m_path and m_state are shared by these
 * steps, and Close or the timer ends them all.
 */
#include "LoopbackListener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

// A request head longer than this is no browser's return from the authorisation page.
const qsizetype kMaxHead = 16 * 1024;

QByteArray Response(int AStatus, const char* AReason, const QString& ABody, bool AHtml)
{
    const QByteArray body = ABody.toUtf8();
    // Content-Length counts UTF-8 bytes, not characters, so an "é" in the body counts as 2.
    // "Connection: close" and the disconnect after each reply allow one request per connection.
    QByteArray response = "HTTP/1.1 " + QByteArray::number(AStatus) + ' ' + AReason + "\r\n";
    response +=
        AHtml ? "Content-Type: text/html; charset=utf-8\r\n" : "Content-Type: text/plain; charset=utf-8\r\n";
    if (AStatus == 405)
        response += "Allow: GET\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) +
                "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
    return response;
}

QByteArray Refusal(int AStatus, const char* AReason)
{
    // The reason phrase doubles as a plain-text body, so "Not Found" is sent with Content-Length
    // 9.
    return Response(AStatus, AReason, QString::fromLatin1(AReason), false);
}

QString Page(const QString& AText)
{
    // The text is HTML-escaped before it goes in, so a business name holding "<" or "&" shows
    // literally instead of being read as markup.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Quillon"
                          "</title></head><body><p>%1</p></body></html>\n")
        .arg(AText.toHtmlEscaped());
}

// Listens on one loopback address; its error when it cannot.
QAbstractSocket::SocketError ListenOn(QTcpServer& server, const QHostAddress& address, quint16 port)
{
    // UnknownSocketError stands for success here, so callers compare the result against specific
    // errors only.
    return server.listen(address, port) ? QAbstractSocket::UnknownSocketError : server.serverError();
}

} // namespace

TLoopbackListener::TLoopbackListener(QObject* parent)
    : QObject(parent), m_ipv4(new QTcpServer(this)), m_ipv6(new QTcpServer(this)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // Close runs before the signal, so the servers have stopped and m_done is set when receivers
    // react; a return that arrives later is refused.
    connect(m_timer, &QTimer::timeout, this, [this] {
        Close();
        emit TimedOut();
    });
    // The server is captured so that Accept drains the queue of the server that fired.
    for (QTcpServer* server : {m_ipv4, m_ipv6})
        connect(server, &QTcpServer::newConnection, this, [this, server] { Accept(server); });
}

TLoopbackListener::~TLoopbackListener() = default;

TLoopbackListener::TStart TLoopbackListener::Listen(const QUrl& ARedirectUri, const QString& AState,
                                                    const QString& ABusiness,
                                                    std::chrono::milliseconds ATimeout)
{
    Close();
    const int port = ARedirectUri.port();
    // QUrl::port() gives -1 when the URI names no port, which fails here, as do zero and numbers
    // above 65535.
    if (port <= 0 || port > 65535)
        return TStart::Failed;
    const auto ipv4 = ListenOn(*m_ipv4, QHostAddress(QHostAddress::LocalHost), quint16(port));
    const auto ipv6 = ListenOn(*m_ipv6, QHostAddress(QHostAddress::LocalHostIPv6), quint16(port));
    // A machine without IPv6 has no ::1 to listen on; a program holding either address would
    // catch the browser's return.
    const bool ipv6Missing = ipv6 == QAbstractSocket::UnsupportedSocketOperationError ||
                             ipv6 == QAbstractSocket::SocketAddressNotAvailableError;
    // AddressInUse on either address takes precedence, so a port held only on ::1 still gives
    // PortInUse rather than Failed.
    if (ipv4 == QAbstractSocket::AddressInUseError || ipv6 == QAbstractSocket::AddressInUseError) {
        StopServers();
        return TStart::PortInUse;
    }
    // IPv4 must be listening, and IPv6 must be listening too unless the machine has no ::1.
    if (!m_ipv4->isListening() || (!m_ipv6->isListening() && !ipv6Missing)) {
        StopServers();
        return TStart::Failed;
    }
    // Each request's decoded path is later compared with this decoded path, and a redirect with no
    // path is treated as "/".
    m_path = ARedirectUri.path(QUrl::FullyDecoded);
    if (m_path.isEmpty())
        m_path = QStringLiteral("/");
    m_state = AState;
    m_business = ABusiness;
    m_done = false;
    // m_done is cleared only once both servers are up; every failing path above leaves it true, as
    // Close set it.
    m_timer->start(ATimeout);
    return TStart::Listening;
}

bool TLoopbackListener::IsListening() const
{
    return m_ipv4->isListening() || m_ipv6->isListening();
}

void TLoopbackListener::Close()
{
    StopServers();
    m_done = true;
    // Accept made each accepted socket a direct child, which is how the sockets are found here;
    // abort drops them without sending anything.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->abort();
        socket->deleteLater();
    }
}

void TLoopbackListener::StopServers()
{
    m_timer->stop();
    m_ipv4->close();
    m_ipv6->close();
}

void TLoopbackListener::Accept(QTcpServer* server)
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // Parenting the socket to the listener lets Close find and abort it; otherwise the socket
        // deletes itself when the peer disconnects.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
    }
}

void TLoopbackListener::Read(QTcpSocket* socket)
{
    // The head so far waits in the socket's buffer until its blank line has come.
    const QByteArray pending = socket->peek(kMaxHead + 4);
    // The four bytes peeked beyond kMaxHead let a head of exactly kMaxHead bytes still show its
    // blank line. Peeking leaves the bytes buffered, so each readyRead searches from the head's
    // start.
    const qsizetype end = pending.indexOf("\r\n\r\n");
    if (end < 0) {
        if (pending.size() > kMaxHead) {
            socket->write(Refusal(431, "Request Header Fields Too Large"));
            socket->disconnectFromHost();
        }
        return;
    }
    // The head is consumed and readyRead disconnected, so anything sent after it, such as a body,
    // is never looked at.
    socket->readAll();
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    Answer(socket, pending.left(end));
}

void TLoopbackListener::Answer(QTcpSocket* socket, const QByteArray& ARequestHead)
{
    const QList<QByteArray> requestLine = ARequestHead.left(ARequestHead.indexOf("\r\n")).split(' ');
    const QUrl target =
        requestLine.size() == 3 ? QUrl(QString::fromLatin1(requestLine.at(1)), QUrl::StrictMode) : QUrl();
    const auto reply = [socket](const QByteArray& response) {
        socket->write(response);
        socket->disconnectFromHost();
    };
    // A full URL in the request line, or a target not starting with "/", is refused even when it
    // names the right path.
    if (!target.isValid() || !target.isRelative() || !requestLine.at(1).startsWith('/'))
        return reply(Refusal(400, "Bad Request"));
    // The checks run in this order, so a POST to another path gets 404, not 405.
    if (target.path(QUrl::FullyDecoded) != m_path)
        return reply(Refusal(404, "Not Found"));
    if (requestLine.at(0) != "GET")
        return reply(Refusal(405, "Method Not Allowed"));
    const QUrlQuery query(target);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    // m_done refuses a second return arriving on a connection opened before the servers stopped. A
    // return must carry the exact state and at least one of code or error.
    if (m_done || state.isEmpty() || state != m_state || (code.isEmpty() && error.isEmpty()))
        return reply(Refusal(400, "Bad Request"));

    // One return only: later requests, on connections already open, are refused.
    StopServers();
    m_done = true;
    // When both a code and an error are present, the code wins.
    if (!code.isEmpty()) {
        reply(Response(200, "OK",
                       Page(QStringLiteral("Quillon has received authority for %1. You can close this tab.")
                                .arg(m_business)),
                       true));
        // The signal follows the reply, so the browser's page is already queued when receivers
        // react.
        emit CodeReceived(code);
        return;
    }
    reply(Response(200, "OK",
                   Page(QStringLiteral("Quillon has not received authority. You can close this tab and "
                                       "return to Quillon.")),
                   true));
    emit ErrorReceived(error);
}
