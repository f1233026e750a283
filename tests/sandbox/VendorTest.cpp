/*
 * Checks the sandbox's vendor endpoints (query service, server date, account check, receipt
 * archive and error reports) and the three answer forms that the vendor settings' answerForm
 * selects: JSON, key=value text or HTML. The settings belong to the suite-wide service, so SetUp
 * puts back default settings before each test and changes made by SetForm do not carry over.
 * Account() builds the form fields for the sandbox's own account, with the e-mail form-encoded and
 * the password sent as its digest. Endpoint paths come from the service, not from literals.
 */
#include "SandboxTestSupport.h"

#include <QDate>

namespace {

class VendorTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        sandbox::TVendorSettings settings;
        // Default-constructed settings replace whatever an earlier test left.
        Service().SetVendor(settings);
    }
    static const sandbox::TSandboxEndpoints& Paths() { return Service().Endpoints(); }
    static std::string Account()
    {
        return "e=" + sandbox::FormEncode(Server().AccountEmail()) +
               "&p=" + PasswordDigest(Server().AccountPassword());
    }
    static void SetForm(const std::string& form)
    {
        // Read, change one field and write back, so the other settings stay as they are.
        sandbox::TVendorSettings settings = Service().Vendor();
        settings.answerForm = form;
        Service().SetVendor(settings);
    }
};

TEST_F(VendorTest, QueryServiceInBothAnswerForms)
{
    sandbox::TVendorSettings settings = Service().Vendor();
    // The notification comes back verbatim in every form.
    settings.notification = "Line one.0x0d0aLine two.";
    settings.force = "1";
    Service().SetVendor(settings);

    const THttpResult json = PostForm(Paths().vendorQueryService, "");
    ASSERT_EQ(json.status, 200);
    EXPECT_EQ(json.contentType, "application/json");
    EXPECT_EQ(json.json().str("version"), "3.3.10.0");
    EXPECT_EQ(json.json().str("force"), "1");
    EXPECT_EQ(json.json().str("notification"), "Line one.0x0d0aLine two.");
    EXPECT_EQ(json.json().str("availability"), Url("/service-availability"));

    SetForm("text");
    const THttpResult text = PostForm(Paths().vendorQueryService, "");
    EXPECT_EQ(text.contentType, "text/plain; charset=UTF-8");
    // The text form joins key=value pairs with & in this order, with values left unencoded (spaces
    // and the URL as they are).
    EXPECT_EQ(text.body, "version=3.3.10.0&force=1&availability=" + Url("/service-availability") +
                             "&notification=Line one.0x0d0aLine two.");
    SetForm("html");
    EXPECT_EQ(PostForm(Paths().vendorQueryService, "").contentType, "text/html; charset=UTF-8");

    // The page it points to exists.
    EXPECT_EQ(Get("/service-availability").status, 200);
    EXPECT_EQ(Get("/support/knowledgebase-article?id=78").status, 200);
    EXPECT_EQ(Get("/update").status, 200);
}

TEST_F(VendorTest, ServerDateIsDayMonthYearWithHyphens)
{
    const THttpResult answer = PostForm(Paths().vendorServerDate, "");
    // By default the date is the service's Today as dd-MM-yyyy; setting serverDate overrides it.
    EXPECT_EQ(answer.json().str("serverDate"),
              Service().Today().toString(QStringLiteral("dd-MM-yyyy")).toStdString());
    sandbox::TVendorSettings settings = Service().Vendor();
    settings.serverDate = "31-03-2024";
    settings.answerForm = "text";
    Service().SetVendor(settings);
    EXPECT_EQ(PostForm(Paths().vendorServerDate, "").body, "serverDate=31-03-2024");
}

TEST_F(VendorTest, AccountCodes)
{
    // An account added with false as its third argument is answered like an unknown one (-2), even
    // with its right password.
    Service().AddVendorAccount("Sleeping@Example.com", "pw", false);
    const std::string good = PasswordDigest(Server().AccountPassword());
    // The e-mail matches in any letter case; a malformed or missing e-mail gives -1, an unknown or
    // refused account -2, a wrong password -3 and an empty one -4.
    const struct
    {
        std::string form;
        const char* code;
    } cases[] = {
        {Account(), "1"},
        {"e=" + sandbox::FormEncode("SANDBOX.USER@example.com") + "&p=" + good, "1"},
        {"e=not-an-address&p=" + good, "-1"},
        {"p=" + good, "-1"},
        {"e=nobody%40example.com&p=" + good, "-2"},
        {"e=sleeping%40example.com&p=" + PasswordDigest("pw"), "-2"},
        {"e=" + sandbox::FormEncode(Server().AccountEmail()) + "&p=" + PasswordDigest("wrong"), "-3"},
        {"e=" + sandbox::FormEncode(Server().AccountEmail()) + "&p=", "-4"},
    };
    for (const char* form : {"json", "text"}) {
        SetForm(form);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + " " + c.form);
            const THttpResult answer = PostForm(Paths().vendorAccount, c.form);
            EXPECT_EQ(answer.status, 200);
            // JSON puts the code as a bare number, text as code=; the same cases run in both
            // forms.
            const std::string expected = std::string(form) == "json"
                                             ? std::string("{\"code\":") + c.code + "}"
                                             : std::string("code=") + c.code;
            EXPECT_EQ(answer.body, expected);
        }
    }
}

TEST_F(VendorTest, ReceiptArchiveRoundTrip)
{
    // Any 64-character hex string serves as a guid here.
    const std::string guid = PasswordDigest("123456789");
    EXPECT_EQ(
        PostForm(Paths().vendorQueryReceipt, Account() + "&guid=" + guid + "&pk=18A1").json().str("code"),
        "0");
    EXPECT_EQ(PostForm(Paths().vendorQueryReceipt, Account() + "&pk=18A1").json().str("code"), "-5");
    EXPECT_EQ(PostForm(Paths().vendorQueryReceipt, Account() + "&guid=" + guid).json().str("code"), "-6");
    // A bad account gives -2 before the receipt is looked up.
    EXPECT_EQ(PostForm(Paths().vendorQueryReceipt,
                       "e=x%40y.com&p=" + PasswordDigest("a") + "&guid=" + guid + "&pk=18A1")
                  .json()
                  .str("code"),
              "-2");

    // Values are form-encoded and crn is empty; the stored receipt must give them back decoded.
    const std::string fields =
        "&guid=" + guid +
        "&v=Acme&vrn=123456789&pk=18A1&pf=01%2F01%2F2018&pt=31%2F03%2F2018&rid=r-1&rt=2018-02-"
        "14T09%3A32%3A15Z&pd=2018-03-01T11%3A43%3A43.195Z&pi=BANK&fbn=891713832155&crn=&ver=3."
        "3.10.0";
    EXPECT_EQ(PostForm(Paths().vendorSubmitReceipt, Account() + fields).json().str("code"), "1");
    const sandbox::TJson receipt =
        PostForm(Paths().vendorQueryReceipt, Account() + "&guid=" + guid + "&pk=18A1").json();
    // The receipt comes back under longer names, with the code as 1 and the empty crn kept as an
    // empty string.
    EXPECT_EQ(receipt.write(),
              "{\"code\":1,\"receiptID\":\"r-1\",\"receiptTimestamp\":\"2018-02-14T09:32:15Z\","
              "\"processingDate\":\"2018-03-01T11:43:43.195Z\",\"paymentIndicator\":\"BANK\","
              "\"formBundleNumber\":\"891713832155\",\"chargeReferenceNumber\":\"\"}");
}

TEST_F(VendorTest, ErrorReportsAreKeptWithoutThePasswordDigest)
{
    // A report with nothing but hsc is refused with -9 and is not kept.
    EXPECT_EQ(PostForm(Paths().vendorErrorReport, Account() + "&hsc=500").json().str("code"), "-9");
    EXPECT_EQ(PostForm(Paths().vendorErrorReport,
                       Account() +
                           "&eo=MTD+Restricted+Retrieve&hsc=500&hsm=Internal&ecm=%7B%7D&ev=3.3.10.0&we=Debian"
                           "&wb=6.1.0&ai=It+failed")
                  .json()
                  .str("code"),
              "1");
    // Only the complete report is stored; the refused one does not count.
    const auto reports = Service().ErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(*sandbox::TSandboxRequest::Find(reports[0], "eo"), "MTD Restricted Retrieve");
    // The password digest is dropped from what is kept.
    EXPECT_EQ(sandbox::TSandboxRequest::Find(reports[0], "p"), nullptr);
}

} // namespace
