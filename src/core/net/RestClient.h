#pragma once

#include "RestResponse.h"

#include <QList>
#include <QString>

// A synchronous HTTPS client in three parts: the client (where to and how), the request (what to
// send) and the response (what came back). Certificates are always verified and only TLS 1.2 is
// spoken. Transport failures (no server, TLS failure, time-out, an answer beyond the size limit)
// raise EQuillonError; HTTP statuses never raise.

enum class TRESTRequestMethod { Get, Post, Put, Delete };

enum class TRESTParameterKind {
    GetOrPost,   // query string, or the form body of a POST without a body of its own
    UrlSegment,  // fills the "{name}" placeholder of the resource
    HttpHeader,  // one header line
    RequestBody, // the body text, with its content type
};

struct TRESTRequestParameter
{
    QString name;
    QString value;
    TRESTParameterKind kind = TRESTParameterKind::GetOrPost;
    bool doNotEncode = false;
    QString contentType; // body parameters only
};

class TRESTClient
{
public:
    // caBundle: a file of trusted certificates besides the system's (the configuration's CABundle).
    explicit TRESTClient(const QString& baseUrl = QString(), const QString& caBundle = QString());
    ~TRESTClient();
    TRESTClient(const TRESTClient&) = delete;
    TRESTClient& operator=(const TRESTClient&) = delete;

    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr qint64 kDefaultMaxResponseBytes = 64LL * 1024 * 1024;

    QString baseUrl;
    QString accept; // used when a request sets none of its own
    // An empty server means no proxy (and proxies named by the environment are ignored too).
    QString proxyServer;
    int proxyPort = 0; // 0: the proxy's standard port
    QString proxyUsername;
    QString proxyPassword;
    int connectTimeoutMs = kDefaultTimeoutMs; // includes the TLS handshake
    int readTimeoutMs = kDefaultTimeoutMs;    // longest wait without data; whole seconds, at least 1
    // A file of trusted certificates besides the system's; starts as Quillon.conf's "CABundle".
    QString caBundle;
    qint64 maxResponseBytes = kDefaultMaxResponseBytes;

    // The Accept a new client starts with.
    static QString defaultAccept();

private:
    friend class TRESTRequest;
    void* m_handle = nullptr; // a CURL easy handle borrowed from the process's pool
};

class TRESTRequest
{
public:
    TRESTRequest(TRESTClient& client, TRESTResponse& response);

    TRESTClient& client() const { return m_client; }
    TRESTResponse& response() const { return m_response; }

    TRESTRequestMethod method = TRESTRequestMethod::Get;
    QString accept; // overrides the client's when not empty

    // A path relative to the base URL, with an optional query and "{name}" placeholders. Setting it
    // registers one URL-segment parameter per placeholder (and drops those of placeholders gone).
    void setResource(const QString& resource);
    const QString& resource() const { return m_resource; }

    QList<TRESTRequestParameter>& params() { return m_params; }
    const QList<TRESTRequestParameter>& params() const { return m_params; }
    void addParameter(const QString& name, const QString& value,
                      TRESTParameterKind kind = TRESTParameterKind::GetOrPost, bool doNotEncode = false);
    void addHeader(const QString& name, const QString& value, bool doNotEncode = false);
    void addBody(const QString& text, const QString& contentType = QStringLiteral("application/json"));
    // The first parameter of that name (ignoring letter case), of any kind; nullptr when none.
    TRESTRequestParameter* parameterByName(const QString& name);
    // Sets the value of a URL segment by name, adding the parameter when it is missing.
    void setUrlSegment(const QString& name, const QString& value);

    // Empties method, resource, parameters and body and drops the own Accept.
    void resetToDefaults();

    // The address execute() sends to: placeholders filled, query parameters appended.
    QString fullUrl() const;

    // Sends the request and fills the response; raises EQuillonError on a transport failure.
    void execute();

private:
    TRESTClient& m_client;
    TRESTResponse& m_response;
    QString m_resource;
    QList<TRESTRequestParameter> m_params;

    bool hasBody() const;
    QString queryString() const;
    QByteArray formBody() const;
};
