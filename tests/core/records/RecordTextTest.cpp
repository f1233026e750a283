#include "records/RecordText.h"

#include "records/JsonAgent.h"
#include "records/JsonClient.h"
#include "records/JsonLiabilities.h"
#include "text/CommaText.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kEmptyClient = QStringLiteral(
    R"({"accessToken":"","additionalInfo":"","address":"","agentRef":"","consultationNumber":"",)"
    R"("deleted":false,"excel1":"","excel2":"","excel2NotUsed":false,"excel3":"","excel3Calculated":false,)"
    R"("excel4":"","excel5":"","excel5Calculated":false,"excel6":"","excel7":"","excel8":"",)"
    R"("excel8NotUsed":false,"excel9":"","excel9NotUsed":false,"excelDuplicateNames":false,)"
    R"("refreshToken":"","searchRef":"","submissionReceipts":[],"vrn":""})");

bool IsRegistryGuid(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    return form.match(text).hasMatch();
}

bool IsAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

} // namespace

TEST(RecordText, NewBusinessWritesEveryKeyInOrder)
{
    EXPECT_EQ(TJSON_Client().ToJsonString(), kEmptyClient);
    const auto fromEmpty = TJSON_Client::FromJsonString(QStringLiteral("{}"));
    ASSERT_TRUE(fromEmpty);
    EXPECT_EQ(fromEmpty->ToJsonString(), kEmptyClient);
}

TEST(RecordText, ReceiptAndFlagKeysFollowThePropertyNames)
{
    TJSON_Client client;
    client.Deleted = true;
    client.Excel9NotUsed = true;
    client.SearchRef = QStringLiteral("Acme");
    client.AddSubmissionReceipt(QStringLiteral("C1"), QStringLiteral("F1"), QStringLiteral("DD"),
                                QStringLiteral("18A1"), QStringLiteral("2024-01-07T09:00:00Z"),
                                QStringLiteral("R1"), QStringLiteral("T1"));
    client.AddSubmissionReceipt(QStringLiteral("C2"), QStringLiteral("F2"), QString(), QStringLiteral("18A1"),
                                QString(), QStringLiteral("R2"), QString());
    const QString text = client.ToJsonString();
    EXPECT_TRUE(text.contains(QStringLiteral(R"("deleted":true,)")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"("excel9NotUsed":true,)")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        R"("submissionReceipts":[{"chargeRefNumber":"C1","formBundleNumber":"F1","paymentIndicator":"DD",)"
        R"("periodKey":"18A1","processingDate":"2024-01-07T09:00:00Z","receiptID":"R1","receiptTimeStamp":"T1"},)"
        R"({"chargeRefNumber":"C2","formBundleNumber":"F2","paymentIndicator":"","periodKey":"18A1",)"
        R"("processingDate":"","receiptID":"R2","receiptTimeStamp":""}],"vrn":""})")))
        << text.toStdString();
    // Both receipts for the same period survive the round trip.
    const auto back = TJSON_Client::FromJsonString(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->SubmissionReceipts.size(), 2);
    EXPECT_EQ(back->SubmissionReceipts.at(1).ReceiptID, QStringLiteral("R2"));
    EXPECT_EQ(back->ToJsonString(), text);
}

TEST(RecordText, NewAgentHasAFreshRegistryGuid)
{
    const TJSON_Agent first;
    const TJSON_Agent second;
    EXPECT_TRUE(IsRegistryGuid(first.GUID)) << first.GUID.toStdString();
    EXPECT_NE(first.GUID, second.GUID);
    EXPECT_EQ(first.ToJsonString(),
              QStringLiteral(R"({"accessToken":"","additionalInfo":"","address":"","gUID":")") + first.GUID +
                  QStringLiteral(R"(","reference":"","refreshToken":"","vrn":""})"));

    // A line written before agents had a GUID gets one; a stored GUID is kept.
    const auto old = TJSON_Agent::FromJsonString(QStringLiteral(R"({"reference":"Smith"})"));
    ASSERT_TRUE(old);
    EXPECT_TRUE(IsRegistryGuid(old->GUID));
    const auto kept = TJSON_Agent::FromJsonString(QStringLiteral(R"({"gUID":"{KEEP}","reference":"Smith"})"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GUID, QStringLiteral("{KEEP}"));
}

TEST(RecordText, EscapesToPureAsciiAndReadsBack)
{
    struct Case
    {
        QString name;
        const char* written;
    };
    const Case cases[] = {
        {QStringLiteral("Smith/Jones"), R"(Smith\/Jones)"},
        {QStringLiteral("£ Ltd"), R"(\u00A3 Ltd)"},
        {QStringLiteral("Café ☕"), R"(Caf\u00E9 \u2615)"},
        {QStringLiteral("a\"b\\c"), R"(a\"b\\c)"},
        {QStringLiteral("\b\t\n\f\r"), R"(\b\t\n\f\r)"},
        {QString(QChar(0)) + QChar(0x1B) + QChar(0x7F), "\\u0000\\u001B\x7F"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), R"(\uD83D\uDE00)"},
    };
    for (const Case& c : cases) {
        TJSON_Agent agent;
        agent.Reference = c.name;
        const QString text = agent.ToJsonString();
        EXPECT_TRUE(text.contains(QStringLiteral("\"reference\":\"") + QString::fromLatin1(c.written) +
                                  QStringLiteral("\",")))
            << text.toStdString();
        EXPECT_TRUE(IsAscii(text)) << c.written;
        const auto back = TJSON_Agent::FromJsonString(text);
        ASSERT_TRUE(back) << c.written;
        EXPECT_EQ(back->Reference, c.name) << c.written;
        EXPECT_EQ(back->GUID, agent.GUID);
    }
}

TEST(RecordText, ReadingRules)
{
    // What a business read from the text holds, or that it gives no record.
    struct Case
    {
        const char* text;
        bool record;
        QString vrn;
        bool deleted;
    };
    const Case cases[] = {
        {"", false, {}, false},
        {" \t\r\n", false, {}, false},
        {"null", false, {}, false},
        {" null\r\n", false, {}, false},
        {R"({"VRN":"123456789"})", true, QStringLiteral("123456789"), false},
        {R"({"vRn":"1","DELETED":true})", true, QStringLiteral("1"), true},
        {R"({"vrn":8.10})", true, QStringLiteral("8.10"), false},
        {R"({"vrn":-1.50E+3})", true, QStringLiteral("-1.50E+3"), false},
        {R"({"vrn":null,"deleted":null})", true, {}, false},
        {R"({"vrn":true,"deleted":"true"})", true, {}, false},
        {R"({"unknown":"x","nested":{"vrn":"no"}})", true, {}, false},
        {R"({"vrn":"1","Vrn":"2"})", true, QStringLiteral("2"), false},
        {" {\"vrn\" : \"9\"} ", true, QStringLiteral("9"), false},
    };
    for (const Case& c : cases) {
        const auto client = TJSON_Client::FromJsonString(QString::fromUtf8(c.text));
        EXPECT_EQ(bool(client), c.record) << c.text;
        if (client) {
            EXPECT_EQ(client->Vrn, c.vrn) << c.text;
            EXPECT_EQ(client->Deleted, c.deleted) << c.text;
        }
    }
}

TEST(RecordText, AnythingButOneObjectFails)
{
    const char* texts[] = {"[]",       "[{\"vrn\":\"1\"}]", "1", "\"text\"", "true", "{", "{}{}", "{} x",
                           "not json", "{\"vrn\":\"1\",}"};
    for (const char* text : texts) {
        try {
            TJSON_Client::FromJsonString(QString::fromLatin1(text));
            ADD_FAILURE() << "no error for " << text;
        } catch (const EJsonConversionError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("The input value is not a valid Object")) << text;
        }
    }
    EXPECT_THROW(TJSON_Agent::FromJsonString(QStringLiteral("[]")), EQuillonError);
    EXPECT_THROW(TJSON_Liabilities::FromJsonString(QStringLiteral("[]")), EQuillonError);
}

TEST(RecordText, AddressIsCommaTextInsideTheLine)
{
    TJSON_Client client;
    client.Address = ToCommaText({QStringLiteral("1 High Street"), QStringLiteral("Anytown")});
    EXPECT_EQ(client.Address, QStringLiteral("\"1 High Street\",Anytown"));
    const QString text = client.ToJsonString();
    EXPECT_TRUE(text.contains(QStringLiteral(R"("address":"\"1 High Street\",Anytown",)")))
        << text.toStdString();
    const auto back = TJSON_Client::FromJsonString(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(FromCommaText(back->Address),
              QStringList({QStringLiteral("1 High Street"), QStringLiteral("Anytown")}));
}

TEST(RecordText, LiabilitiesAreNormalised)
{
    const QString hmrc = QStringLiteral(
        R"({"liabilities":[{"taxPeriod":{"from":"2017-04-01","to":"2017-06-30","extra":1},"type":"VAT Return Debit Charge",)"
        R"("originalAmount":463872.10,"outstandingAmount":463872,"due":"2017-08-07","ignored":[1,2]},)"
        R"({"type":"VAT Central Assessment","originalAmount":8.10}]})");
    const auto liabilities = TJSON_Liabilities::FromJsonString(hmrc);
    ASSERT_TRUE(liabilities);
    EXPECT_EQ(
        liabilities->ToJsonString(),
        QStringLiteral(
            R"({"liabilities":[{"due":"2017-08-07","originalAmount":"463872.10","outstandingAmount":"463872",)"
            R"("taxPeriod":{"from":"2017-04-01","to":"2017-06-30"},"type":"VAT Return Debit Charge"},)"
            R"({"due":"","originalAmount":"8.10","outstandingAmount":"","taxPeriod":{"from":"","to":""},)"
            R"("type":"VAT Central Assessment"}]})"));
    EXPECT_EQ(TJSON_Liabilities().ToJsonString(), QStringLiteral(R"({"liabilities":[]})"));
    const auto liability = TJSON_Liability::FromJsonString(QStringLiteral(R"({"TAXPERIOD":{"FROM":"a"}})"));
    ASSERT_TRUE(liability);
    EXPECT_EQ(liability->TaxPeriod.From, QStringLiteral("a"));
    const auto period = TJSON_TaxPeriod::FromJsonString(QStringLiteral(R"({"to":"b"})"));
    ASSERT_TRUE(period);
    EXPECT_EQ(period->ToJsonString(), QStringLiteral(R"({"from":"","to":"b"})"));
    const auto receipt =
        TJSON_ClientSubmissionReceipt::FromJsonString(QStringLiteral(R"({"RECEIPTID":"x"})"));
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->ReceiptID, QStringLiteral("x"));
}

TEST(RecordText, DamagedLinesNeverGiveAPartRecord)
{
    TJSON_Client client;
    client.SearchRef = QStringLiteral("Acme £ Ltd");
    client.AddSubmissionReceipt(QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("DD"),
                                QStringLiteral("18A1"), QStringLiteral("P"), QStringLiteral("R"),
                                QStringLiteral("T"));
    const QString line = client.ToJsonString();
    // Every cut short of the whole line fails as a whole; blank cuts give no record.
    for (qsizetype length = 0; length < line.size(); ++length) {
        try {
            EXPECT_EQ(TJSON_Client::FromJsonString(line.left(length)), nullptr) << length;
        } catch (const EJsonConversionError&) {
        }
    }
    for (const char16_t bad : {u'\0', u'{', u'}', u'[', u'"', u'\\', u'x'}) {
        for (qsizetype at = 0; at < line.size(); ++at) {
            QString damaged = line;
            damaged[at] = QChar(bad);
            try {
                const auto record = TJSON_Client::FromJsonString(damaged);
                ASSERT_TRUE(record) << at;
            } catch (const EJsonConversionError&) {
            }
        }
    }
}

TEST(RecordText, TheAuthorityDateIsWrittenOnlyOnceKnownAndReadBack)
{
    // Older lines lack it and keep their text; a date goes in its place in the order of members.
    const auto old = TJSON_Client::FromJsonString(kEmptyClient);
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->AuthorityGranted.isValid());
    EXPECT_EQ(old->ToJsonString(), kEmptyClient);

    TJSON_Client client;
    client.AuthorityGranted = QDate(2026, 12, 14);
    const QString text = client.ToJsonString();
    EXPECT_TRUE(text.contains(
        QStringLiteral(R"("agentRef":"","authorityGranted":"2026-12-14","consultationNumber")")))
        << text.toStdString();
    EXPECT_EQ(TJSON_Client::FromJsonString(text)->AuthorityGranted, QDate(2026, 12, 14));

    TJSON_Agent agent;
    agent.AuthorityGranted = QDate(2025, 6, 30);
    const QString agentText = agent.ToJsonString();
    EXPECT_TRUE(agentText.contains(QStringLiteral(R"("address":"","authorityGranted":"2025-06-30","gUID")")))
        << agentText.toStdString();
    EXPECT_EQ(TJSON_Agent::FromJsonString(agentText)->AuthorityGranted, QDate(2025, 6, 30));
    EXPECT_FALSE(TJSON_Agent().ToJsonString().contains(QStringLiteral("authorityGranted")));

    // What is not a date leaves it empty, and it is not written back.
    for (const char* value : {R"("14/12/2026")", R"("2026-02-30")", "20261214", "null", "true"}) {
        const auto read = TJSON_Client::FromJsonString(
            QStringLiteral(R"({"authorityGranted":%1})").arg(QLatin1String(value)));
        ASSERT_TRUE(read) << value;
        EXPECT_FALSE(read->AuthorityGranted.isValid()) << value;
        EXPECT_EQ(read->ToJsonString(), kEmptyClient) << value;
    }
}
