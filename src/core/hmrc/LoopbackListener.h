#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>

class QTcpServer;
class QTcpSocket;
class QTimer;

// A one-shot web server for the browser's return from HMRC's authorisation page to a loopback
// redirect URI (http://localhost:<port>/…). It listens on 127.0.0.1 and ::1 only, as localhost may
// resolve to either, and takes exactly one GET of the redirect's path that carries the expected
// state: the browser gets a short page of its own and the listener closes. Anything else (another
// path: 404, another method: 405, a missing or wrong state: 400) is refused and changes nothing.
// It also closes when told to and once its time is up.
class TLoopbackListener final : public QObject
{
    Q_OBJECT
public:
    enum class TStart {
        Listening,
        PortInUse, // another program holds the port on a loopback address
        Failed,    // the port could not be taken for another reason
    };

    explicit TLoopbackListener(QObject* parent = nullptr);
    ~TLoopbackListener() override;

    // Listens on ARedirectUri's port for a return carrying AState, until ATimeout has passed;
    // ABusiness is named on the page the browser is given. Any earlier listening ends first.
    TStart Listen(const QUrl& ARedirectUri, const QString& AState, const QString& ABusiness,
                  std::chrono::milliseconds ATimeout);
    bool IsListening() const;
    // Stops listening and drops every connection; nothing is signalled.
    void Close();

signals:
    // The browser came back with a code (the listener has closed).
    void CodeReceived(const QString& ACode);
    // The browser came back with HMRC's error instead, access_denied when the user denied
    // authority (the listener has closed).
    void ErrorReceived(const QString& AError);
    // No return came in time (the listener has closed).
    void TimedOut();

private:
    void Accept(QTcpServer* server);
    void Read(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const QByteArray& ARequestHead);
    void StopServers();

    QTcpServer* m_ipv4 = nullptr;
    QTcpServer* m_ipv6 = nullptr;
    QTimer* m_timer = nullptr;
    QString m_path;
    QString m_state;
    QString m_business;
    bool m_done = true; // no return is awaited
};
