// The business window's logic against a store of its own and the in-process sandbox.
#include "ui/BusinessEditing.h"

#include "SandboxService.h"
#include "app/Global.h"
#include "records/ClientIO.h"
#include "support/ProgramState.h"
#include "support/QStringPrinting.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "support/VatNumberLookups.h"
#include "text/CommaText.h"
#include "ui/VrnLookup.h"

#include <gtest/gtest.h>

namespace {

const QString kKnown = QStringLiteral("553557881");        // Credite Sberger Donal Inc.
const QString kRequester = QStringLiteral("146295999727"); // another number HMRC knows
const QString kUnknown = QStringLiteral("123456789");      // well formed, unknown to HMRC

const QString kAcme = QStringLiteral("Acme Agents");
const QString kNoNumber = QStringLiteral("No Number Agents");
const QString kStranger = QStringLiteral("Stranger Agents");

class BusinessEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetProgramState();
        TestSession().Store().UpdateAgentReference(QString(), kAcme, kRequester, QString(), QString());
        TestSession().Store().UpdateAgentReference(QString(), kNoNumber, QString(), QString(), QString());
        TestSession().Store().UpdateAgentReference(QString(), kStranger, kUnknown, QString(), QString());

        // The business selected in the main window, whose token every lookup uses.
        TJSON_Client selected;
        selected.SearchRef = QStringLiteral("Selected Ltd");
        selected.Vrn = QStringLiteral("600000001");
        selected.AccessToken =
            QString::fromStdString(TestSandboxService().IssueTokens({"600000001"}).accessToken);
        selected.RefreshToken = QStringLiteral("refresh");
        selected.Excel1 = QStringLiteral("Sheet1|B2");
        selected.AddSubmissionReceipt(QStringLiteral("XM002610011594"), QStringLiteral("123456789012"),
                                      QStringLiteral("DD"), QStringLiteral("18A1"),
                                      QStringLiteral("2024-01-01T09:30:47Z"), QStringLiteral("r1"),
                                      QStringLiteral("2024-01-01T09:30:47.000Z"));
        TestSession().Store().SetClientIndex(TestSession().Store().AddClient(selected));
        TestSandboxService().ClearRequests();
    }

    TScriptedPrompts prompts;
};

TEST_F(BusinessEditing, AgentBoxValues)
{
    const struct
    {
        const char* text;
        const char* reference;
        bool acceptable;
    } cases[] = {
        {"", "", true},
        {"   ", "", true},
        {"None", "", true},
        {"  none ", "", true},
        {"NONE", "", true},
        {"Nonesuch", "Nonesuch", false},
        {" Acme Agents ", "Acme Agents", true},
        {"acme agents", "acme agents", true},
        {"Acme", "Acme", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AgentRefFromBox(QString::fromUtf8(c.text)), QString::fromUtf8(c.reference));
        EXPECT_EQ(AgentBoxAcceptable(TestSession(), QString::fromUtf8(c.text)), c.acceptable);
    }
}

TEST_F(BusinessEditing, AgentListHoldsNoneInItsAlphabeticalPlace)
{
    TestSession().Store().UpdateAgentReference(QString(), QStringLiteral("able & co"), QString(), QString(),
                                               QString());
    EXPECT_EQ(AgentBoxItems(TestSession()), (QStringList{QStringLiteral("able & co"), kAcme, kNoNumber,
                                                         QStringLiteral("None"), kStranger}));
}

TEST_F(BusinessEditing, AgentFoundAgainByGuidAfterRenameButNotAfterDelete)
{
    const QString guid = AgentGuid(TestSession(), QStringLiteral("ACME AGENTS"));
    ASSERT_EQ(guid.size(), 38);
    EXPECT_EQ(AgentGuid(TestSession(), QStringLiteral("Nobody")), QString());
    EXPECT_EQ(AgentReferenceByGuid(TestSession(), guid), kAcme);

    TestSession().Store().UpdateAgentReference(kAcme, QStringLiteral("Acme Renamed"), kRequester, QString(),
                                               QString());
    EXPECT_EQ(AgentReferenceByGuid(TestSession(), guid), QStringLiteral("Acme Renamed"));
    TestSession().Store().DeleteAgent(QStringLiteral("Acme Renamed"));
    EXPECT_EQ(AgentReferenceByGuid(TestSession(), guid), QString());
    EXPECT_EQ(AgentReferenceByGuid(TestSession(), QString()), QString());
}

TEST_F(BusinessEditing, AddressLines)
{
    const QString a = QStringLiteral("A"), none;
    EXPECT_EQ(LookupAddressLines(QStringLiteral("Name"), a, none, QStringLiteral("C"), QStringLiteral("PC"),
                                 QStringLiteral("GB")),
              (QStringList{QStringLiteral("Name"), a, QStringLiteral("C"), QStringLiteral("PC"),
                           QStringLiteral("GB")}));
    EXPECT_EQ(LookupAddressLines(none, none, none, none, none, none), QStringList());
    EXPECT_EQ(TestOrganisationAddressLines(a, none, none, QStringLiteral("TS1 1PA"), QStringLiteral("0123"),
                                           QStringLiteral("pw")),
              (QStringList{a, QStringLiteral("TS1 1PA"), QString(), QStringLiteral("UserId: 0123"),
                           QStringLiteral("Password: pw")}));
}

TEST_F(BusinessEditing, LookUpTellsWhyItFailed)
{
    const struct
    {
        QString vrn;
        bool ok;
        const char* caption; // the box shown, if any
        int lookups;
    } cases[] = {
        {kKnown, true, nullptr, 1},
        {QStringLiteral("12345"), false, " Invalid VAT Registration Number", 0},
        {kUnknown, false, " VAT Registration Number Not Found", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vrn.toStdString());
        TestSandboxService().ClearRequests();
        prompts.prompts.clear();
        TVrnLookup found;
        EXPECT_EQ(LookUpVrn(TestSession(), c.vrn, found), c.ok);
        EXPECT_EQ(VatNumberLookups().size(), c.lookups);
        if (c.caption) {
            ASSERT_EQ(prompts.prompts.size(), 1);
            EXPECT_EQ(prompts.prompts[0].caption, QString::fromUtf8(c.caption));
        } else {
            EXPECT_TRUE(prompts.prompts.isEmpty());
            EXPECT_EQ(found.Name, QStringLiteral("Credite Sberger Donal Inc."));
            EXPECT_EQ(found.AddressLines, (QStringList{QStringLiteral("Credite Sberger Donal Inc."),
                                                       QStringLiteral("131B Barton Hamlet"),
                                                       QStringLiteral("SW97 5CK"), QStringLiteral("GB")}));
        }
    }
}

TEST_F(BusinessEditing, CheckProofComesFromTheAgentsVerifiedLookupAndIsQuiet)
{
    const QString verified = kKnown + QLatin1Char('/') + kRequester;
    const struct
    {
        const char* name;
        QString vrn, agent;
        bool withFirstLookup;
        bool proof;
        QStringList lookups;
    } cases[] = {
        {"agent", kKnown, kAcme, false, true, {verified}},
        {"agent, first lookup", kKnown, QStringLiteral("acme agents"), true, true, {kKnown, verified}},
        {"malformed number", QStringLiteral("12345"), kAcme, true, false, {}},
        {"number HMRC does not know", kUnknown, kAcme, true, false, {kUnknown}},
        {"agent without a number", kKnown, kNoNumber, true, false, {kKnown}},
        {"agent HMRC does not know", kKnown, kStranger, false, false, {kKnown + QLatin1Char('/') + kUnknown}},
        {"no such agent", kKnown, QStringLiteral("Nobody"), false, false, {}},
        {"no agent", kKnown, QStringLiteral("None"), false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSandboxService().ClearRequests();
        const QString proof = FetchCheckProof(TestSession(), c.vrn, c.agent, c.withFirstLookup);
        EXPECT_EQ(proof.size(), c.proof ? 9 : 0) << proof.toStdString();
        EXPECT_EQ(VatNumberLookups(), c.lookups);
    }
    EXPECT_TRUE(prompts.prompts.isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(BusinessEditing, ChangingTheAgentKeepsTheProofOnlyForTheSameAgent)
{
    const QString acmeGuid = AgentGuid(TestSession(), kAcme);
    const QString keep = QStringLiteral("KEPTPROOF");
    const struct
    {
        const char* name;
        QString agent, proofBefore, guidBefore;
        QString proofAfter; // "*": a new proof
        QString guidAfter;
        QStringList lookups;
    } cases[] = {
        {"first choice fetches",
         kAcme,
         QString(),
         QString(),
         QStringLiteral("*"),
         acmeGuid,
         {kKnown, kKnown + QLatin1Char('/') + kRequester}},
        {"same agent keeps", QStringLiteral("ACME AGENTS"), keep, acmeGuid, keep, acmeGuid, {}},
        {"same agent, no proof yet, fetches",
         kAcme,
         QString(),
         acmeGuid,
         QStringLiteral("*"),
         acmeGuid,
         {kKnown, kKnown + QLatin1Char('/') + kRequester}},
        {"another agent without a number empties",
         kNoNumber,
         keep,
         acmeGuid,
         QString(),
         AgentGuid(TestSession(), kNoNumber),
         {}},
        {"another agent HMRC does not know empties",
         kStranger,
         keep,
         acmeGuid,
         QString(),
         AgentGuid(TestSession(), kStranger),
         {kKnown, kKnown + QLatin1Char('/') + kUnknown}},
        {"no agent empties", QStringLiteral("None"), keep, acmeGuid, QString(), QString(), {}},
        {"a name being typed empties", QStringLiteral("Acm"), keep, acmeGuid, QString(), QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSandboxService().ClearRequests();
        QString guid = c.guidBefore;
        const QString proof = ProofAfterAgentChange(TestSession(), kKnown, c.agent, c.proofBefore, guid);
        if (c.proofAfter == u"*")
            EXPECT_EQ(proof.size(), 9) << proof.toStdString();
        else
            EXPECT_EQ(proof, c.proofAfter);
        EXPECT_EQ(guid, c.guidAfter);
        EXPECT_EQ(VatNumberLookups(), c.lookups);
    }
}

TEST_F(BusinessEditing, AddingAppendsABusinessWithoutTokens)
{
    const struct
    {
        const char* agentText;
        const char* agentRef;
    } cases[] = {{"  none ", ""}, {"NONE", ""}, {"", ""}, {" Acme Agents ", "Acme Agents"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agentText);
        const qsizetype before = TestSession().Store().Clients().size();
        TBusinessValues values;
        values.Vrn = kKnown;
        values.Name = QStringLiteral("New Ltd");
        values.AddressLines = {QStringLiteral("1 High Street"), QString(), QStringLiteral("UserId: 1")};
        values.NotesLines = {QStringLiteral("a note, with a comma")};
        values.AgentText = QString::fromUtf8(c.agentText);
        values.ConsultationNumber = QStringLiteral("abcdefghi");
        const int index = SaveBusiness(TestSession(), true, values);
        ASSERT_EQ(index, before);

        TestSession().Store().LoadData(); // from the saved file
        ASSERT_EQ(TestSession().Store().Clients().size(), before + 1);
        const std::unique_ptr<TJSON_Client> added =
            TJSON_Client::FromJsonString(TestSession().Store().Clients().at(index));
        ASSERT_TRUE(added);
        EXPECT_EQ(added->Vrn, kKnown);
        EXPECT_EQ(added->SearchRef, QStringLiteral("New Ltd"));
        EXPECT_EQ(FromCommaText(added->Address), values.AddressLines);
        EXPECT_EQ(FromCommaText(added->AdditionalInfo), values.NotesLines);
        EXPECT_EQ(added->AgentRef, QString::fromUtf8(c.agentRef));
        EXPECT_EQ(added->ConsultationNumber, QStringLiteral("abcdefghi"));
        EXPECT_TRUE(added->AccessToken.isEmpty() && added->RefreshToken.isEmpty());
        EXPECT_TRUE(added->SubmissionReceipts.isEmpty());
        TestSession().Store().SetClientIndex(0);
    }
}

TEST_F(BusinessEditing, ModifyingKeepsTokensReceiptsAndSheetSettings)
{
    const TJSON_Client before = *TestSession().Store().Client();
    TBusinessValues values;
    values.Vrn = kKnown;
    values.Name = QStringLiteral("Renamed Ltd");
    values.AgentText = QStringLiteral(" acme agents ");
    EXPECT_EQ(SaveBusiness(TestSession(), false, values), 0);

    TestSession().Store().LoadData();
    ASSERT_EQ(TestSession().Store().Clients().size(), 1);
    TestSession().Store().SetClientIndex(0);
    const TJSON_Client& after = *TestSession().Store().Client();
    EXPECT_EQ(after.SearchRef, QStringLiteral("Renamed Ltd"));
    EXPECT_EQ(after.Vrn, kKnown);
    EXPECT_EQ(after.AgentRef, QStringLiteral("acme agents"));
    EXPECT_EQ(after.Address, QString());
    EXPECT_EQ(after.AccessToken, before.AccessToken);
    EXPECT_EQ(after.RefreshToken, before.RefreshToken);
    EXPECT_EQ(after.Excel1, before.Excel1);
    ASSERT_EQ(after.SubmissionReceipts.size(), 1);
    EXPECT_EQ(after.SubmissionReceipts[0].ToJsonString(), before.SubmissionReceipts[0].ToJsonString());
}

} // namespace
