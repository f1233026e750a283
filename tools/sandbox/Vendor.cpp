// The vendor's web service (six requests) and its web pages.
#include "SandboxService.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace sandbox {

namespace {

// Returns the SHA-256 of the text's bytes as 64 lowercase hex characters; account digests are
// stored in this form, so AccountCode expects the client to send this same digest as "p".
std::string Sha256Hex(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// A missing form field and an empty one both give an empty string, so every check below treats
// them alike.
std::string Field(const TSandboxRequest& request, const char* name)
{
    const std::string* value = TSandboxRequest::Find(request.form, name);
    return value ? *value : std::string();
}

// Wraps content in a complete HTML page; only the title is escaped here, and content goes in as
// is, so callers escape any request text they place in it, as VendorPage does.
std::string Page(const std::string& title, const std::string& content)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           " - Quillon</title></head><body style=\"font-family:sans-serif;max-width:44em;margin:2em auto\">"
           "<p><strong>Quillon (offline sandbox)</strong></p><h1>" +
           HtmlEscape(title) + "</h1>" + content + "</body></html>";
}

} // namespace

void TSandboxService::AddVendorAccount(const std::string& email, const std::string& password, bool activated)
{
    {
        std::lock_guard lock(m_mutex);
        // Keys are lowercased so sign-ins match regardless of email case; adding an existing email
        // replaces its digest and activation flag.
        m_accounts[LowerCase(email)] = TVendorAccount{Sha256Hex(password), activated};
    }
    // Runs after the lock scope closes, so it is called without m_mutex held.
    StateChanged();
}

// Checks run in a fixed order and the first failure decides the code: a malformed email gives -1
// even when p is empty; then empty p gives -4, an unknown or unactivated account -2, and a wrong
// digest -3. Only full success gives 1.
int TSandboxService::AccountCode(const TSandboxRequest& request) const
{
    // Needs one "@" and a dot after it, with no spaces; "a@b" fails and gives -1.
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const std::string e = Field(request, "e");
    const std::string p = Field(request, "p");
    if (!email.match(QString::fromStdString(e)).hasMatch())
        return -1;
    if (p.empty())
        return -4;
    const auto account = m_accounts.find(LowerCase(e));
    if (account == m_accounts.end() || !account->second.activated)
        return -2;
    // p is compared to the stored hex digest directly, so the request carries the digest rather
    // than the password itself.
    if (account->second.digest != p)
        return -3;
    return 1;
}

// Builds every vendor reply with status 200, so failures are reported only through the "code"
// member, never the HTTP status.
TSandboxReply TSandboxService::VendorAnswer(const TNameValues& members) const
{
    TSandboxReply reply;
    reply.status = 200;
    // In JSON only "code" becomes a number, parsed from its string; every other member stays a
    // string.
    if (m_vendor.answerForm == "json") {
        TJson body = TJson::Object();
        for (const auto& [name, value] : members)
            body.set(name, name == "code" ? TJson::Number(value) : TJson::String(value));
        return TSandboxReply::Json(200, body);
    }
    // name=value pairs joined by "&", values as they are.
    for (const auto& [name, value] : members)
        reply.body.append(reply.body.empty() ? "" : "&").append(name).append("=").append(value);
    if (m_vendor.answerForm == "html")
        reply.contentType = "text/html; charset=UTF-8";
    else if (m_vendor.answerForm == "text")
        reply.contentType = "text/plain; charset=UTF-8";
    else
        reply.contentType = "application/octet-stream";
    return reply;
}

TSandboxReply TSandboxService::Vendor(const TSandboxRequest& request)
{
    const std::string& path = request.path;
    // The service query and server date answer without credentials, before any account check.
    if (path == m_endpoints.vendorQueryService) {
        return VendorAnswer({{"version", m_vendor.version},
                             {"force", m_vendor.force},
                             {"availability", m_vendor.availability},
                             {"notification", m_vendor.notification}});
    }
    if (path == m_endpoints.vendorServerDate) {
        // An empty configured date gives today as two-digit day, two-digit month and four-digit
        // year, joined by "-".
        const std::string date = m_vendor.serverDate.empty()
                                     ? Today().toString(QStringLiteral("dd-MM-yyyy")).toStdString()
                                     : m_vendor.serverDate;
        return VendorAnswer({{"serverDate", date}});
    }
    // Computed before the path is known, so an unknown path with bad credentials gets that
    // negative code instead of the 404 page.
    const int account = AccountCode(request);
    const auto code = [this](int value) { return VendorAnswer({{"code", std::to_string(value)}}); };
    // The account check path returns the code as it is, including 1 on success.
    if (path == m_endpoints.vendorAccount)
        return code(account);
    // Every remaining request needs a valid account; AccountCode gives only 1 or a negative code.
    if (account < 0)
        return code(account);
    const std::string owner = LowerCase(Field(request, "e"));
    if (path == m_endpoints.vendorQueryReceipt) {
        if (Field(request, "guid").empty())
            return code(-5);
        if (Field(request, "pk").empty())
            return code(-6);
        const auto found = m_receipts.find(owner + "|" + Field(request, "guid") + "|" + Field(request, "pk"));
        // Code 0 means the credentials were valid but no receipt was stored under that key.
        if (found == m_receipts.end())
            return code(0);
        const TNameValues& stored = found->second.fields;
        // Fields absent from the stored form come back as empty strings rather than being left
        // out.
        const auto value = [&stored](const char* name) {
            const std::string* v = TSandboxRequest::Find(stored, name);
            return v ? *v : std::string();
        };
        return VendorAnswer({{"code", "1"},
                             {"receiptID", value("rid")},
                             {"receiptTimestamp", value("rt")},
                             {"processingDate", value("pd")},
                             {"paymentIndicator", value("pi")},
                             {"formBundleNumber", value("fbn")},
                             {"chargeReferenceNumber", value("crn")}});
    }
    if (path == m_endpoints.vendorSubmitReceipt) {
        if (Field(request, "guid").empty())
            return code(-5);
        if (Field(request, "pk").empty())
            return code(-6);
        // The whole submitted form is stored, credentials included; resubmitting the same key
        // replaces the earlier receipt.
        m_receipts[owner + "|" + Field(request, "guid") + "|" + Field(request, "pk")] =
            TArchivedReceipt{request.form};
        return code(1);
    }
    if (path == m_endpoints.vendorErrorReport) {
        if (Field(request, "eo").empty())
            return code(-9);
        TNameValues report;
        for (const auto& field : request.form) {
            // The "p" digest is dropped from stored reports; every other field, "e" included, is
            // kept in its original order.
            if (field.first != "p")
                report.push_back(field);
        }
        m_errorReports.push_back(std::move(report));
        return code(1);
    }
    return TSandboxReply::Html(404, Page("Not found", "<p>No such service request.</p>"));
}

TSandboxReply TSandboxService::VendorPage(const TSandboxRequest& request)
{
    const std::string& path = request.path;
    const std::string* id = TSandboxRequest::Find(request.query, "id");
    // Escaped once here because the id is placed into both the page title and its body.
    const std::string idText = id ? HtmlEscape(*id) : std::string();
    if (path == "/" || path.empty())
        return TSandboxReply::Html(200, Page("Quillon", "<p>Making Tax Digital for VAT software.</p>"));
    if (path == "/support/knowledgebase-article")
        return TSandboxReply::Html(200,
                                   Page("Knowledge base article " + idText,
                                        "<p>Help article " + idText + " of the Quillon knowledge base.</p>"));
    if (path == "/support/release-notes")
        return TSandboxReply::Html(
            200, Page("Release notes", "<p>Version " + HtmlEscape(m_vendor.version) + " release notes.</p>"));
    if (path == "/update")
        return TSandboxReply::Html(
            200, Page("Update", "<p>The newest version is " + HtmlEscape(m_vendor.version) + ".</p>"));
    if (path == "/service-availability")
        return TSandboxReply::Html(200,
                                   Page("MTD for VAT service availability",
                                        "<p>The HMRC MTD VAT service (offline sandbox) is available.</p>"));
    // Starts-with matches, tried after the exact support paths above so those keep their own
    // pages; "/accounts" also matches "/account".
    if (path.rfind("/support/", 0) == 0 || path.rfind("/account", 0) == 0)
        return TSandboxReply::Html(200, Page("Quillon support", "<p>" + HtmlEscape(path) + "</p>"));
    return TSandboxReply::Html(404, Page("Page not found", "<p>There is no page at this address.</p>"));
}

} // namespace sandbox
