#include "SandboxSignIn.h"

#include "SandboxHttp.h"
#include "SandboxServer.h"
#include "TestSandbox.h"

#include <QMap>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <httplib.h>
#include <memory>

namespace {

QString HtmlUnescape(QString text)
{
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The attributes of one start tag, unescaped.
QMap<QString, QString> Attributes(const QString& tag)
{
    static const QRegularExpression attribute(QStringLiteral(R"re(([\w-]+)="([^"]*)")re"));
    QMap<QString, QString> found;
    for (const QRegularExpressionMatch& match : attribute.globalMatch(tag))
        found.insert(match.captured(1), HtmlUnescape(match.captured(2)));
    return found;
}

std::unique_ptr<httplib::Client> ClientFor(const QUrl& url, const QString& caFile)
{
    const std::string origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                   .toString(QUrl::FullyEncoded)
                                   .toStdString();
    auto client = std::make_unique<httplib::Client>(origin);
    if (url.scheme() == QLatin1String("https")) {
        client->set_ca_cert_path((caFile.isEmpty() ? TestSandbox().CaPath() : caFile.toStdString()).c_str());
        client->enable_server_certificate_verification(true);
    }
    client->set_connection_timeout(20);
    client->set_read_timeout(20);
    return client;
}

std::string PathAndQuery(const QUrl& url)
{
    return url
        .toString(QUrl::FullyEncoded | QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment)
        .toStdString();
}

} // namespace

TSignInAnswer SandboxSignInAnswer(const QString& pageAddress, const QString& userId, const QString& password,
                                  const QString& decision, const QString& agentFor, const QString& caFile)
{
    const QUrl page(pageAddress, QUrl::StrictMode);
    const auto pageClient = ClientFor(page, caFile);
    const httplib::Result shown = pageClient->Get(PathAndQuery(page));
    if (!shown || shown->status != 200)
        return {};
    const QString html = QString::fromStdString(shown->body);

    static const QRegularExpression formTag(QStringLiteral(R"re(<form\b[^>]*>)re"));
    static const QRegularExpression inputTag(QStringLiteral(R"re(<input\b[^>]*>)re"));
    const QRegularExpressionMatch form = formTag.match(html);
    if (!form.hasMatch())
        return {};
    std::string body;
    const auto add = [&body](const QString& name, const QString& value) {
        body += (body.empty() ? "" : "&") + sandbox::FormEncode(name.toStdString()) + "=" +
                sandbox::FormEncode(value.toStdString());
    };
    for (const QRegularExpressionMatch& input : inputTag.globalMatch(html)) {
        const QMap<QString, QString> attributes = Attributes(input.captured());
        if (attributes.value(QStringLiteral("type")) == QLatin1String("hidden"))
            add(attributes.value(QStringLiteral("name")), attributes.value(QStringLiteral("value")));
    }
    add(QStringLiteral("userId"), userId);
    add(QStringLiteral("password"), password);
    add(QStringLiteral("agentFor"), agentFor);
    add(QStringLiteral("decision"), decision);

    const QUrl target = page.resolved(QUrl(Attributes(form.captured()).value(QStringLiteral("action"))));
    const auto targetClient = ClientFor(target, caFile);
    const httplib::Result answered =
        targetClient->Post(PathAndQuery(target), body, "application/x-www-form-urlencoded");
    if (!answered)
        return {};
    return {answered->status, QString::fromStdString(answered->get_header_value("Location")),
            QString::fromStdString(answered->body)};
}

QString SandboxSignIn(const QString& pageAddress, const QString& userId, const QString& password,
                      const QString& agentFor, const QString& caFile)
{
    const TSignInAnswer answer =
        SandboxSignInAnswer(pageAddress, userId, password, QStringLiteral("grant"), agentFor, caFile);
    if (answer.status == 303)
        return QUrlQuery(QUrl(answer.location)).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (answer.status != 200)
        return {};
    static const QRegularExpression title(QStringLiteral("<title>Success code=([^<]+)</title>"));
    return HtmlUnescape(title.match(answer.body).captured(1));
}
