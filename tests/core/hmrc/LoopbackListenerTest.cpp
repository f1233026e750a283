// The one-shot listener for the browser's return, tried over real sockets as an attacker would:
// every request that is not the expected return is refused and changes nothing, and once the
// return came, the window closed or the time ran out, nothing listens any more.

#include "hmrc/LoopbackListener.h"

#include "hmrc/Pkce.h"
#include "support/QStringPrinting.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The state every listener here is started with. The refused cases below differ from it only by
// being absent, wrong or in another letter case, so only this exact value may be accepted.
const QString kState = QStringLiteral("s-Tate_1");

// What came back for one raw request: the status (0 when the connection was refused) and body.
struct TAnswer
{
    // Send reads this from the "HTTP/1.1 NNN " status line. When no bytes come back, the pattern
    // does not match, the empty capture converts to 0, and so 0 also means the connection was
    // refused.
    int status = 0;
    QString body;
};

// Runs the event loop until `done` holds; the guard only ends a test that would hang.
template <class F> void WaitUntil(F done)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(20s);
    // WaitForMoreEvents blocks until some event arrives. The guard's timeout is itself such an
    // event, so a stuck test wakes after 20 s at the latest, and the isActive check then ends the
    // loop.
    while (!done() && guard.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// Connects, writes the request once connected, and waits until the peer disconnects or the socket
// reports an error such as a refused connection. It then parses whatever was read, so it relies on
// the listener closing each connection after its answer.
TAnswer Send(const QHostAddress& host, int port, const QByteArray& request)
{
    QTcpSocket socket;
    bool ended = false;
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { ended = true; });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { ended = true; });
    // The request goes out only after the connection is up. On a refused connection nothing is
    // written, and errorOccurred ends the wait.
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
    socket.connectToHost(host, quint16(port));
    WaitUntil([&] { return ended; });
    const QString answer = QString::fromUtf8(socket.readAll());
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/1\\.1 (\\d{3}) "));
    TAnswer result;
    result.status = statusLine.match(answer).captured(1).toInt();
    // section with start 1 and no end keeps everything after the first blank line, later CRLF
    // pairs included, so the whole body survives.
    result.body = answer.section(QStringLiteral("\r\n\r\n"), 1);
    return result;
}

// Builds a minimal HTTP/1.1 GET with a Host header naming localhost and the port. The target must
// be Latin-1, since it is sent with toLatin1. The default host is 127.0.0.1.
TAnswer Get(int port, const QString& target, const QHostAddress& host = QHostAddress(QHostAddress::LocalHost))
{
    return Send(host, port,
                "GET " + target.toLatin1() + " HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) +
                    "\r\n\r\n");
}

// A port free on both loopback addresses just now.
int FreePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. The probe closes when it goes out of scope, so
    // the returned number is free for the listener to bind.
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

class LoopbackListenerTest : public ::testing::Test
{
protected:
    // Each test gets its own port and a redirect to the root path on it. Every signal is recorded,
    // so a test can show that a refused request emitted nothing.
    void SetUp() override
    {
        port = FreePort();
        redirect = QUrl(QStringLiteral("http://localhost:%1/").arg(port));
        QObject::connect(&listener, &TLoopbackListener::CodeReceived,
                         [this](const QString& c) { codes << c; });
        QObject::connect(&listener, &TLoopbackListener::ErrorReceived,
                         [this](const QString& e) { errors << e; });
        QObject::connect(&listener, &TLoopbackListener::TimedOut, [this] { ++timeouts; });
    }
    // The ten-minute default keeps TimedOut from firing during a test. The business name holds
    // '&', '<' and '>' so that the escaping of the success page can be checked.
    TLoopbackListener::TStart Listen(std::chrono::milliseconds timeout = 10min)
    {
        return listener.Listen(redirect, kState, QStringLiteral("Acme & <Sons>"), timeout);
    }
    QString Callback(const QString& query) const { return QStringLiteral("/?") + query; }

    TLoopbackListener listener;
    int port = 0;
    QUrl redirect;
    QStringList codes;
    QStringList errors;
    int timeouts = 0;
};

} // namespace

// Besides the fixed example, fresh values are checked for their length and their alphabet. Two
// successive calls must differ, which catches a generator that returns a constant.
TEST(Pkce, ChallengeIsTheUnpaddedBase64UrlOfTheVerifiersSha256)
{
    // RFC 7636, appendix B, as HMRC's own example uses it.
    EXPECT_EQ(PkceChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    // Anchored at both ends, this admits only ASCII letters, digits, '_' and '-'.
    static const QRegularExpression unreserved(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const QString verifier = NewPkceVerifier();
    const QString state = NewOAuthState();
    EXPECT_EQ(verifier.size(), 43);
    EXPECT_TRUE(unreserved.match(verifier).hasMatch()) << verifier.toStdString();
    EXPECT_EQ(state.size(), 22);
    EXPECT_TRUE(unreserved.match(state).hasMatch()) << state.toStdString();
    EXPECT_NE(NewPkceVerifier(), verifier);
    EXPECT_NE(NewOAuthState(), state);
}

// Each case is one raw request. After each, the listener must still be listening, so a bad request
// never uses up the one return the listener takes.
TEST_F(LoopbackListenerTest, RefusesEveryRequestButTheReturnAndKeepsWaiting)
{
    ASSERT_EQ(Listen(), TLoopbackListener::TStart::Listening);
    struct TCase
    {
        const char* what;
        QByteArray request;
        int status;
    };
    // Ends the request line, adds one Host header and the blank line that closes the header block.
    const QByteArray host = "\r\nHost: localhost\r\n\r\n";
    const TCase cases[] = {
        {"wrong state", "GET /?code=stolen&state=guess HTTP/1.1" + host, 400},
        {"no state", "GET /?code=stolen HTTP/1.1" + host, 400},
        {"state in another case", "GET /?code=stolen&state=S-TATE_1 HTTP/1.1" + host, 400},
        {"neither code nor error", "GET /?state=s-Tate_1 HTTP/1.1" + host, 400},
        {"another path", "GET /favicon.ico?code=stolen&state=s-Tate_1 HTTP/1.1" + host, 404},
        {"a path below", "GET /x/?code=stolen&state=s-Tate_1 HTTP/1.1" + host, 404},
        {"another method", "POST /?code=stolen&state=s-Tate_1 HTTP/1.1" + host, 405},
        {"absolute target", "GET http://localhost/?code=stolen&state=s-Tate_1 HTTP/1.1" + host, 400},
        {"no request line", "\r\n\r\n", 400},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Send(QHostAddress(QHostAddress::LocalHost), port, c.request).status, c.status);
        // Checked after every case, not once at the end, so the trace names the case that closed
        // the listener.
        EXPECT_TRUE(listener.IsListening());
    }
    // Refused requests emit neither CodeReceived nor ErrorReceived.
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(LoopbackListenerTest, TakesOneReturnNamesTheBusinessThenRefusesTheReplay)
{
    ASSERT_EQ(Listen(), TLoopbackListener::TStart::Listening);
    // %2B in the query must arrive percent-decoded, so the code delivered is "c0de+1".
    const QString callback = Callback(QStringLiteral("code=c0de%2B1&state=") + kState);
    const TAnswer answer = Get(port, callback);
    EXPECT_EQ(answer.status, 200);
    // The name given to Listen appears HTML-escaped in the page, so the markup in it is shown as
    // text.
    EXPECT_TRUE(answer.body.contains(QStringLiteral(
        "Quillon has received authority for Acme &amp; &lt;Sons&gt;. You can close this tab.")))
        << answer.body.toStdString();
    EXPECT_EQ(codes, QStringList{QStringLiteral("c0de+1")});
    EXPECT_FALSE(listener.IsListening());
    // The same return again, on either loopback address: nothing listens.
    EXPECT_EQ(Get(port, callback).status, 0);
    EXPECT_EQ(Get(port, callback, QHostAddress(QHostAddress::LocalHostIPv6)).status, 0);
    // Only the first return emitted a code.
    EXPECT_EQ(codes.size(), 1);
}

TEST_F(LoopbackListenerTest, ADenialIsTakenOnceAndClosesTheListener)
{
    ASSERT_EQ(Listen(), TLoopbackListener::TStart::Listening);
    // The denial carries a description and a second error code besides error. ErrorReceived must
    // carry only the value of error.
    const TAnswer answer = Get(
        port, Callback(QStringLiteral("error=access_denied&error_description=user+denied+the+authorization"
                                      "&error_code=USER_DENIED_AUTHORIZATION&state=") +
                       kState));
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.body.contains(QStringLiteral("Quillon has not received authority.")))
        << answer.body.toStdString();
    EXPECT_EQ(errors, QStringList{QStringLiteral("access_denied")});
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_FALSE(listener.IsListening());
}

TEST_F(LoopbackListenerTest, AnswersOnIpv6LoopbackButNotOnTheMachinesOtherAddresses)
{
    ASSERT_EQ(Listen(), TLoopbackListener::TStart::Listening);
    // The IPv6 loopback is tried only where it can be bound. A 404 for another path proves that
    // the listener itself answered there.
    if (QTcpServer probe; probe.listen(QHostAddress::LocalHostIPv6, 0)) {
        EXPECT_EQ(Get(port, QStringLiteral("/elsewhere"), QHostAddress(QHostAddress::LocalHostIPv6)).status,
                  404);
    }
    int tried = 0;
    // Every address that is neither loopback nor link-local must refuse the connection, status 0.
    // The listener is still listening afterwards, so none of these attempts reached it.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.isLinkLocal())
            continue;
        SCOPED_TRACE(address.toString().toStdString());
        ++tried;
        EXPECT_EQ(Get(port, Callback(QStringLiteral("code=c&state=") + kState), address).status, 0);
    }
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_TRUE(listener.IsListening());
    // The skip comes after the assertions, so those already made still count.
    if (tried == 0)
        GTEST_SKIP() << "the machine has no address but loopback";
}

TEST_F(LoopbackListenerTest, ClosesWhenToldAndWhenItsTimeIsUp)
{
    ASSERT_EQ(Listen(), TLoopbackListener::TStart::Listening);
    // Close must not count as a timeout, so the test checks that timeouts stays 0.
    listener.Close();
    EXPECT_EQ(Get(port, Callback(QStringLiteral("code=c&state=") + kState)).status, 0);
    EXPECT_EQ(timeouts, 0);

    // The same listener is started again on the same port. With 1 ms, the wait below ends as soon
    // as TimedOut fires, and it must fire exactly once.
    ASSERT_EQ(Listen(1ms), TLoopbackListener::TStart::Listening);
    WaitUntil([this] { return timeouts > 0; });
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(listener.IsListening());
    EXPECT_EQ(Get(port, Callback(QStringLiteral("code=c&state=") + kState)).status, 0);
    EXPECT_TRUE(codes.isEmpty());
}

TEST_F(LoopbackListenerTest, APortHeldByAnotherProgramIsInUse)
{
    // For each loopback address, another server holds the test's port. Listen must report
    // PortInUse and leave nothing listening.
    for (const QHostAddress& held :
         {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        SCOPED_TRACE(held.toString().toStdString());
        QTcpServer other;
        if (!other.listen(held, quint16(port)))
            continue; // no IPv6 on this machine
        EXPECT_EQ(Listen(), TLoopbackListener::TStart::PortInUse);
        EXPECT_FALSE(listener.IsListening());
    }
    // A redirect with no port gives Failed rather than PortInUse.
    EXPECT_EQ(listener.Listen(QUrl(QStringLiteral("http://localhost/")), kState, {}, 10min),
              TLoopbackListener::TStart::Failed);
}
