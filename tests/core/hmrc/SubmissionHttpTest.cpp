// Filing a return: the body as sent, and the submission over real HTTPS against the in-process
// sandbox, direct and through the relay.

#include "HmrcSandboxTest.h"
#include "SandboxServer.h"
#include "app/Global.h"
#include "hmrc/Retrieval.h"
#include "hmrc/Submission.h"
#include "records/ClientIO.h"
#include "support/ReportedOutcome.h"
#include "support/ScriptedPrompts.h"

#include "json/JsonValue.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using TBoxes = std::array<QString, 9>;

// Nine boxes as the figures frame shows a nil return: boxes 1 to 5 with pence, 6 to 9 in whole
// pounds. Tests copy it and change one box.
const TBoxes kNilBoxes = {QStringLiteral("£0.00"), QStringLiteral("£0.00"), QStringLiteral("£0.00"),
                          QStringLiteral("£0.00"), QStringLiteral("£0.00"), QStringLiteral("£0"),
                          QStringLiteral("£0"),    QStringLiteral("£0"),    QStringLiteral("£0")};

// BuildReturnBody drops the pound sign and thousands commas, trims spaces, and keeps the minus and
// the pence as shown: "-£12.00" gives -12.00 and " £0 " gives 0. The body is checked as exact text
// and by parsing it back.
TEST(ReturnBody, ExactText)
{
    const TBoxes shown = {
        QStringLiteral("£1,234.50"), QStringLiteral("-£12.00"),   QStringLiteral("£1,222.50"),
        QStringLiteral("£22.50"),    QStringLiteral("£1,200.00"), QStringLiteral("£12,345.00"),
        QStringLiteral(" £0 "),      QStringLiteral("£0"),        QStringLiteral("£0")};
    // Members come in box order, with a space after each colon but none after a comma, and
    // finalised true comes last.
    const QString boxesText = QStringLiteral(
        R"("vatDueSales": 1234.50,"vatDueAcquisitions": -12.00,"totalVatDue": 1222.50,)"
        R"("vatReclaimedCurrPeriod": 22.50,"netVatDue": 1200.00,"totalValueSalesExVAT": 12345.00,)"
        R"("totalValuePurchasesExVAT": 0,"totalValueGoodsSuppliedExVAT": 0,"totalAcquisitionsExVAT": 0,)"
        R"("finalised": true})");
    // The first three keys need no escaping; the last needs a quote, a backslash, a newline and a
    // control character escaped.
    const struct
    {
        QString periodKey;
        QString keyText; // as it appears in the body
    } keys[] = {
        {QStringLiteral("18A1"), QStringLiteral(R"("18A1")")},
        {QStringLiteral("#001"), QStringLiteral(R"("#001")")},
        {QStringLiteral("a/b"), QStringLiteral(R"("a/b")")},
        // Escaped only as JSON requires, so every key gives a body HMRC can read.
        {QStringLiteral("A\"\\B\n\x01"), QStringLiteral(R"("A\"\\B\n\u0001")")},
    };
    // The exact text fixes the layout; parsing it back proves the escaping returns the key as
    // given.
    for (const auto& k : keys) {
        SCOPED_TRACE(k.periodKey.toStdString());
        const QString body = BuildReturnBody(k.periodKey, shown);
        EXPECT_EQ(body, QStringLiteral("{\"periodKey\": ") + k.keyText + QLatin1Char(',') + boxesText);
        TJsonValue parsed;
        ASSERT_TRUE(ParseJson(QStringView(body), parsed)) << body.toStdString();
        EXPECT_EQ(parsed.pathText(u"periodKey"), k.periodKey);
        // The parser keeps a number's text, so 1200.00 keeps its trailing zero.
        EXPECT_EQ(parsed.pathText(u"netVatDue"), QStringLiteral("1200.00"));
        EXPECT_TRUE(parsed.member(u"finalised")->boolValue());
    }

    // A box that keeps nothing of a number is written as it reduces: the body is not JSON and HMRC
    // refuses it. The figures frame never lets such a box through.
    const struct
    {
        QString box;
        QString written;
    } odd[] = {{QString(), QString()},
               {QStringLiteral("n/a"), QString()},
               {QStringLiteral("£-"), QStringLiteral("-")},
               {QStringLiteral("1.2.3"), QStringLiteral("1.2.3")}};
    // Each odd text goes into box 1 of a nil return, and the body is compared up to box 2. Traced:
    // "£-" reduces to "-", while an empty box or "n/a" writes nothing, so vatDueSales has no value
    // before the comma.
    for (const auto& o : odd) {
        TBoxes boxes = kNilBoxes;
        boxes[0] = o.box;
        const QString body = BuildReturnBody(QStringLiteral("18A1"), boxes);
        EXPECT_TRUE(body.startsWith(QStringLiteral(R"({"periodKey": "18A1","vatDueSales": )") + o.written +
                                    QStringLiteral(R"(,"vatDueAcquisitions": 0.00,)")))
            << body.toStdString();
        TJsonValue parsed;
        EXPECT_FALSE(ParseJson(QStringView(body), parsed));
    }
}

// What one SubmitReturn gave.
struct TSubmitted
{
    // When false, every string member stays empty, which the rejection test checks.
    bool ok = false;
    QString correlationId, receiptId, receiptTimestamp, processingDate, paymentIndicator, formBundleNumber,
        chargeRefNumber;
};

// Each test files for its own business, directly or, when the parameter is true, through the
// relay.
class Submission : public THmrcModesTest
{
protected:
    void SetUp() override
    {
        // The counter is shared by every test in the process and gives each test its own
        // nine-digit VAT number from 500000001 up, so filings in one test leave another's open
        // periods alone.
        static std::atomic<int> next{500000000};
        vrn = std::to_string(++next);
        StartWithOneBusiness(QString::fromStdString(vrn));
        SetModes(false);
        // Tokens are issued for this number only and stored in the session, where Access and
        // Refresh read them back.
        const sandbox::TTokenPair tokens = TestSandboxService().IssueTokens({vrn});
        TestSession().Store().UpdateTokens(QString::fromStdString(tokens.accessToken),
                                           QString::fromStdString(tokens.refreshToken));
    }

    static QString Access() { return TestSession().Store().GetToken(TClientIO_Token::ciotAccess); }
    static QString Refresh() { return TestSession().Store().GetToken(TClientIO_Token::ciotRefresh); }

    // Files through SubmitReturn with the stored tokens, then copies the correlation ID and the
    // receipt fields; on failure ok stays false and every string stays empty.
    TSubmitted Submit(const QString& periodKey, const TBoxes& boxes) const
    {
        TSubmitted s;
        const TOutcome<TFiledReturn> filed = Reported(
            SubmitReturn(TestSession(), QString::fromStdString(vrn), periodKey, Access(), Refresh(), boxes));
        s.ok = static_cast<bool>(filed);
        if (!filed)
            return s;
        // As the submit window tells it.
        if (!filed->receiptNotSaved.isEmpty())
            ShowReceiptNotSaved(filed.Value());
        const TWWW_Receipt& receipt = filed->receipt;
        s.correlationId = filed->correlationId;
        s.receiptId = receipt.receiptId;
        s.receiptTimestamp = receipt.receiptTimestamp;
        s.processingDate = receipt.processingDate;
        s.paymentIndicator = receipt.paymentIndicator;
        s.formBundleNumber = receipt.formBundleNumber;
        s.chargeRefNumber = receipt.chargeReferenceNumber;
        return s;
    }

    // The list a retrieval gives under its root member, for the last year.
    static TJsonValue Retrieved(TVATRequestKind kind, const char* root)
    {
        // The range is a year ending today: from the day after today's date a year ago, up to and
        // including today.
        const TOutcome<TRetrievedList> retrieved = Reported(RestrictedRetrieve(
            TestSession(), kind, TestSession().Store().Client()->Vrn, Access(),
            QDate::currentDate().addYears(-1).addDays(1), QDate::currentDate(), Refresh()));
        EXPECT_TRUE(retrieved);
        const QString content = retrieved ? retrieved->content : QString();
        TJsonValue json;
        EXPECT_TRUE(ParseJson(QStringView(content), json)) << content.toStdString();
        // A missing root member gives an empty TJsonValue, so callers see size 0 rather than a
        // null.
        const TJsonValue* list = json.member(QString::fromLatin1(root));
        return list ? *list : TJsonValue();
    }

    // The business's first open period: it ended over six months ago, so any charge is due by now.
    static const TJsonValue& FirstOpen(const TJsonValue& open)
    {
        // The count check flags an empty list; element 0 is taken as the first open period.
        EXPECT_GT(open.size(), 0);
        return open.at(0);
    }

    std::string vrn;
    // Records each prompt shown, with its kind, caption and text, along with the busy state and
    // how often it changed.
    TScriptedPrompts prompts;
};

// Each Submission test runs twice, once direct and once through the relay.
INSTANTIATE_TEST_SUITE_P(Modes, Submission, ::testing::Values(false, true), RelayModeName);

// Files the first open period, then checks the request HMRC got, the receipt, the local copy and
// HMRC's account afterwards.
TEST_P(Submission, FiledReturnIsStoredWithItsReceiptAndShowsInTheAccount)
{
    const TJsonValue open = Retrieved(TVATRequestKind::vrkOpenObligations, "obligations");
    const QString periodKey = FirstOpen(open).pathText(u"periodKey");
    const QString due = FirstOpen(open).pathText(u"due");
    // The boxes agree: box 3 = 1234.50 + 0.00 and box 5 = 1234.50 - 34.50 = 1200.00, so the
    // sandbox's checks pass and a charge of 1200.00 is raised.
    const TBoxes boxes = {
        QStringLiteral("£1,234.50"), QStringLiteral("£0.00"),     QStringLiteral("£1,234.50"),
        QStringLiteral("£34.50"),    QStringLiteral("£1,200.00"), QStringLiteral("£12,345"),
        QStringLiteral("£0"),        QStringLiteral("£0"),        QStringLiteral("£0")};
    // Cleared after the retrieval, so that only the submission's requests are counted below.
    TestSandboxService().ClearRequests();

    const TSubmitted s = Submit(periodKey, boxes);
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(prompts.prompts.isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(prompts.busy);
    EXPECT_GT(prompts.busyChanges, 0);

    // Exactly the built body reached HMRC, once.
    const std::vector<sandbox::TRecordedRequest> sent =
        RequestsAtHmrc("/organisations/vat/" + vrn + "/returns");
    ASSERT_EQ(sent.size(), 1u);
    // The relayed flag matches the mode, so the request took the path under test.
    EXPECT_EQ(sent[0].relayed, GetParam());
    const QByteArray built = BuildReturnBody(periodKey, boxes).toUtf8();
    // Compared byte for byte with a fresh UTF-8 build of the same period and boxes.
    EXPECT_EQ(TestSandboxService().FiledReturnBody(vrn, periodKey.toStdString()), built.toStdString());

    // The receipt: headers (envelope members through the relay) and body, as HMRC gave them.
    EXPECT_EQ(s.correlationId.size(), 36);
    // 36 is the length of a UUID in text form; the two IDs must differ, so neither was copied into
    // the other.
    EXPECT_EQ(s.receiptId.size(), 36);
    EXPECT_NE(s.correlationId, s.receiptId);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)"))
                    .match(s.receiptTimestamp)
                    .hasMatch())
        << s.receiptTimestamp.toStdString();
    EXPECT_FALSE(s.processingDate.isEmpty());
    EXPECT_EQ(s.paymentIndicator, QStringLiteral("BANK"));
    EXPECT_EQ(s.formBundleNumber.size(), 12);
    // A charge reference appears because net VAT due is above zero.
    EXPECT_EQ(s.chargeRefNumber.size(), 16) << "VAT to pay";

    // Stored in Clients.dat with the selected business.
    TestSession().Store().LoadData();
    TestSession().Store().SetClientIndex(0);
    const auto stored = TestSession().Store().GetLocalReceipt(periodKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ChargeRefNumber, s.chargeRefNumber);
    EXPECT_EQ(stored->FormBundleNumber, s.formBundleNumber);
    EXPECT_EQ(stored->PaymentIndicator, s.paymentIndicator);
    EXPECT_EQ(stored->ProcessingDate, s.processingDate);
    EXPECT_EQ(stored->ReceiptID, s.receiptId);
    EXPECT_EQ(stored->ReceiptTimeStamp, s.receiptTimestamp);

    // HMRC's account of the business: the period fulfilled, the charge raised and paid when due.
    const TJsonValue fulfilled = Retrieved(TVATRequestKind::vrkFulfilledObligations, "obligations");
    // Index 1 is the new filing, received today; index 0 is the earlier quarter.
    ASSERT_EQ(fulfilled.size(), 2); // with the quarter the business had filed before
    EXPECT_EQ(fulfilled.at(1).pathText(u"periodKey"), periodKey);
    EXPECT_EQ(fulfilled.at(1).pathText(u"received"), QDate::currentDate().toString(Qt::ISODate));
    const TJsonValue liabilities = Retrieved(TVATRequestKind::vrkLiabilities, "liabilities");
    ASSERT_EQ(liabilities.size(), 1);
    // The liability covers the filed period, and its amount is box 5.
    EXPECT_EQ(liabilities.at(0).pathText(u"taxPeriod.to"), FirstOpen(open).pathText(u"end"));
    EXPECT_EQ(liabilities.at(0).pathText(u"originalAmount"), QStringLiteral("1200.00"));
    const TJsonValue payments = Retrieved(TVATRequestKind::vrkPayments, "payments");
    ASSERT_EQ(payments.size(), 1);
    // Compared as written JSON, so the member order and the amount's pence are checked too; the
    // payment falls on the obligation's due date.
    EXPECT_EQ(WriteJson(payments.at(0)), QStringLiteral(R"({"amount":1200.00,"received":"%1"})").arg(due));
}

// Six failing submissions, each checked for the prompts it shows and for adding no receipt.
TEST_P(Submission, RejectedReturnsStoreNothing)
{
    const TJsonValue open = Retrieved(TVATRequestKind::vrkOpenObligations, "obligations");
    // The first open period is filed here so that one case can repeat it; the second period is the
    // target of the other cases.
    ASSERT_GE(open.size(), 2);
    const QString filedKey = open.at(0).pathText(u"periodKey");
    const QString periodKey = open.at(1).pathText(u"periodKey");
    ASSERT_TRUE(Submit(filedKey, kNilBoxes).ok);
    // The receipt count after the good filing is the baseline that each case must leave unchanged.
    const qsizetype receipts = TestSession().Store().Client()->SubmissionReceipts.size();
    TBoxes unbalanced = kNilBoxes;
    // Box 5 says 1.00 while boxes 3 and 4 are both zero, so HMRC's net value check fails.
    unbalanced[4] = QStringLiteral("£1.00");
    TBoxes blank = kNilBoxes;
    // An empty box 1 writes nothing after its member name, so the body is not JSON and HMRC
    // answers INVALID_REQUEST.
    blank[0].clear();

    const struct
    {
        const char* name;
        std::function<void()> before;
        QString periodKey;
        TBoxes boxes;
        QStringList kinds;
        int status;            // of the error window
        const char* bodyHolds; // in the error window's content
    } cases[] = {
        {"HMRC's validation",
         [] {},
         periodKey,
         unbalanced,
         {QStringLiteral("unhandledError")},
         400,
         "VAT_NET_VALUE"},
        {"a box without a number",
         [] {},
         periodKey,
         blank,
         {QStringLiteral("unhandledError")},
         400,
         "INVALID_REQUEST"},
        {"already filed",
         [] {},
         filedKey,
         kNilBoxes,
         {QStringLiteral("unhandledError")},
         403,
         "DUPLICATE_SUBMISSION"},
        {"403",
         [] { AnswerAtHmrc("/returns$", 403, R"({"code":"TAX_PERIOD_NOT_ENDED"})"); },
         periodKey,
         kNilBoxes,
         {QStringLiteral("unhandledError")},
         403,
         "TAX_PERIOD_NOT_ENDED"},
        {"service unavailable",
         [] { AnswerAtHmrc("/returns$", 503, R"({"code":"SERVICE_UNAVAILABLE"})"); },
         periodKey,
         kNilBoxes,
         {QStringLiteral("information")},
         0,
         ""},
        {"authority expired",
         [] {
             // With the access token and the authority both expired, a refresh cannot rescue the
             // call; this case is last in the table.
             TestSandboxService().ExpireAccessTokens();
             TestSandboxService().ExpireAuthority();
         },
         periodKey,
         kNilBoxes,
         {QStringLiteral("authorityExpired")},
         0,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no forced answers and no prompts, so the checks below count this
        // case only.
        TestSandboxService().ClearOverrides();
        prompts.prompts.clear();
        c.before();
        const TSubmitted s = Submit(c.periodKey, c.boxes);
        EXPECT_FALSE(s.ok);
        for (const QString* out : {&s.correlationId, &s.receiptId, &s.formBundleNumber, &s.processingDate})
            EXPECT_TRUE(out->isEmpty());
        EXPECT_EQ(PromptKinds(prompts), c.kinds);
        const QList<TUnhandledError> windows = ErrorWindowsShown(prompts);
        // A status means one error window from MTD Submit Return carrying HMRC's code; the 503
        // case shows an information box captioned Service Unavailable instead, and the authority
        // case is checked by its kind alone.
        if (c.status != 0) {
            ASSERT_EQ(windows.size(), 1);
            EXPECT_EQ(windows[0].statusCode, c.status);
            EXPECT_EQ(windows[0].calledFrom, QStringLiteral("MTD Submit Return"));
            EXPECT_TRUE(windows[0].content.contains(QLatin1String(c.bodyHolds)))
                << windows[0].content.toStdString();
        } else if (c.kinds.first() == QLatin1String("information")) {
            EXPECT_EQ(prompts.prompts[0].caption, QStringLiteral(" Service Unavailable"));
        }
        TestSession().Store().SetClientIndex(0);
        EXPECT_EQ(TestSession().Store().Client()->SubmissionReceipts.size(), receipts);
    }
    // After all six cases, the sandbox holds no return for the second period.
    EXPECT_EQ(TestSandboxService().FiledReturnBody(vrn, periodKey.toStdString()), std::nullopt);
}

// HMRC has the return once it answered 201: a receipt that cannot be kept is told, and the filing
// still counts, so the submit window goes on to lodge it with the vendor and report it filed.
TEST_P(Submission, AReceiptThatCannotBeStoredStillCountsAsFiled)
{
    const TJsonValue open = Retrieved(TVATRequestKind::vrkOpenObligations, "obligations");
    const QString periodKey = FirstOpen(open).pathText(u"periodKey");
    // A folder where Clients.dat should be: no file can take its name.
    const QString clients = QDir(TestSession().DataFolder()).filePath(QStringLiteral("Clients.dat"));
    // Both steps are asserted, because without the folder the save could succeed and the test
    // would prove nothing.
    ASSERT_TRUE(QFile::remove(clients));
    ASSERT_TRUE(QDir().mkdir(clients));

    const TSubmitted s = Submit(periodKey, kNilBoxes);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.receiptId.size(), 36);
    EXPECT_EQ(s.formBundleNumber.size(), 12);
    EXPECT_TRUE(TestSandboxService().FiledReturnBody(vrn, periodKey.toStdString()).has_value());
    ASSERT_EQ(PromptKinds(prompts), QStringList{QStringLiteral("warning")});
    const TPromptRequest& box = prompts.prompts[0];
    EXPECT_EQ(box.caption, QStringLiteral(" Receipt Not Saved"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("The VAT return was submitted to HMRC")));
    // The warning carries the file error, the receipt ID and the form bundle number, so neither
    // number is lost.
    EXPECT_TRUE(box.text.contains(QStringLiteral("Cannot create file")));
    EXPECT_TRUE(box.text.contains(s.receiptId));
    EXPECT_TRUE(box.text.contains(s.formBundleNumber));
    EXPECT_FALSE(prompts.busy);
}

} // namespace
