// The agents window through the real window: adding, renaming, cancelling, deleting and Lookup
// against the in-process sandbox, with what reaches Agents.dat and Clients.dat.
#include "gui/ui/AgentsDialog.h"

#include "SandboxService.h"
#include "app/Global.h"
#include "app/Hints.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/SandboxText.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"
#include "text/CommaText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

namespace {

QStringList Items(const QComboBox* combo)
{
    // This returns the combo box entries in list order, for comparing with a QStringList. An empty
    // combo box gives an empty list.
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The records of a data file as it is on disk.
template <class Record> std::vector<std::unique_ptr<Record>> OnFile(const QString& name)
{
    // The whole file is read from the session's data folder, split by SplitDataLines, and each
    // line is parsed with Record::FromJsonString. Records come back in file order, so index 0 is
    // the one saved first.
    std::vector<std::unique_ptr<Record>> records;
    for (const QString& line :
         SplitDataLines(QString::fromUtf8(ReadAll(TestSession().DataFolder() + QLatin1Char('/') + name))))
        records.push_back(Record::FromJsonString(line));
    return records;
}

QStringList AgentRefsOnFile()
{
    // These are the agent references of the businesses, in Clients.dat order, which is the order
    // in which the tests add them.
    QStringList refs;
    for (const auto& client : OnFile<TJSON_Client>(QStringLiteral("Clients.dat")))
        refs << client->AgentRef;
    return refs;
}

void AddAgent(const QString& name, const QString& vrn, const QStringList& address, const QStringList& notes)
{
    // The tests call this with an empty first reference to save a new agent. Address and notes
    // lines are joined with ToCommaText, and the checks split them again with FromCommaText.
    TestSession().Store().UpdateAgentReference(QString(), name, vrn, ToCommaText(address),
                                               ToCommaText(notes));
}

// Agents "Alpha" and "Beta", saved.
void AddAlphaAndBeta()
{
    // Alpha is saved first, so Beta is record [1] in Agents.dat;
    // cancelReturnsToTheAgentShownBefore reads that index.
    AddAgent(QStringLiteral("Alpha"), QStringLiteral("222222222"), {QStringLiteral("Bath")},
             {QStringLiteral("First")});
    AddAgent(QStringLiteral("Beta"), QStringLiteral("333333333"), {QStringLiteral("York")},
             {QStringLiteral("Second")});
}

int AddBusiness(const QString& name, const QString& agent)
{
    // Every business made here has the same VRN, so only the name and agent reference tell them
    // apart. The returned AddClient index is what SetClientIndex takes to select one.
    TJSON_Client business;
    business.SearchRef = name;
    business.Vrn = QStringLiteral("123456789");
    business.AgentRef = agent;
    return TestSession().Store().AddClient(business);
}

// The window's look in one of its states.
void VerifyBrowsing(const TAgentsDialog& dialog, bool agentChosen)
{
    // In the browsing state the agent list and Add are usable, Delete and the detail edits only
    // when an agent is shown, and Save is off. The close button reads "Close" with its own hint,
    // and the agent box has no placeholder.
    QVERIFY(Child<QComboBox>(dialog, "AgentCombo").isEnabled());
    QVERIFY(Child<QPushButton>(dialog, "AgentAdd").isEnabled());
    QCOMPARE(Child<QPushButton>(dialog, "AgentDelete").isEnabled(), agentChosen);
    QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").isEnabled(), agentChosen);
    QCOMPARE(Child<QPlainTextEdit>(dialog, "NotesMemo").isEnabled(), agentChosen);
    QVERIFY(!Child<QPushButton>(dialog, "ButtonSave").isEnabled());
    QCOMPARE(Child<QPushButton>(dialog, "ButtonCloseCancel").text(), QStringLiteral("Close"));
    QCOMPARE(Child<QPushButton>(dialog, "ButtonCloseCancel").toolTip(),
             GetHint(QStringLiteral("CloseButtonAgent")));
    QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").lineEdit()->placeholderText(), QString());
}

void VerifyEditing(const TAgentsDialog& dialog, const QString& textHint)
{
    // In the editing state the list, Add and Delete are locked. The agent box is emptied and shows
    // textHint, " Adding..." or " Modifying...", Save is on, and the close button has become
    // Cancel with the cancel hint.
    QVERIFY(!Child<QComboBox>(dialog, "AgentCombo").isEnabled());
    QVERIFY(!Child<QPushButton>(dialog, "AgentAdd").isEnabled());
    QVERIFY(!Child<QPushButton>(dialog, "AgentDelete").isEnabled());
    QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").currentText(), QString());
    QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").lineEdit()->placeholderText(), textHint);
    QVERIFY(Child<QLineEdit>(dialog, "NameEdit").isEnabled());
    QVERIFY(Child<QPushButton>(dialog, "ButtonSave").isEnabled());
    QCOMPARE(Child<QPushButton>(dialog, "ButtonCloseCancel").text(), QStringLiteral("Cancel"));
    QCOMPARE(Child<QPushButton>(dialog, "ButtonCloseCancel").toolTip(),
             GetHint(QStringLiteral("CancelButtonAgent")));
}

} // namespace

class AgentsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetProgramState(); }

    void addedAgentIsListedAndSaved()
    {
        TScriptedPrompts prompts;
        TAgentsDialog dialog(TestSession(), nullptr, QString());
        QCOMPARE(dialog.windowTitle(), QStringLiteral(" Manage Agents"));
        VerifyBrowsing(dialog, false);
        QVERIFY(!Child<QPushButton>(dialog, "VrnLookUp")
                     .isVisibleTo(&dialog)); // no business with a token is selected

        Child<QPushButton>(dialog, "AgentAdd").click();
        VerifyEditing(dialog, QStringLiteral(" Adding..."));
        // The input "12ab3456789012345" loses its letters and keeps its digits only up to twelve,
        // which leaves "123456789012".
        QTest::keyClicks(&Child<QLineEdit>(dialog, "VrnEdit"), QStringLiteral("12ab3456789012345"));
        QCOMPARE(Child<QLineEdit>(dialog, "VrnEdit").text(),
                 QStringLiteral("123456789012")); // digits only, at most 12
        // The name is typed with spaces on both sides, yet the list, the edit and the file all
        // show "Smith & Co". The name is therefore trimmed when it is saved.
        QTest::keyClicks(&Child<QLineEdit>(dialog, "NameEdit"), QStringLiteral("  Smith & Co "));
        Child<QPlainTextEdit>(dialog, "AddressMemo").setPlainText(QStringLiteral("1 High Street\nLeeds"));
        Child<QPlainTextEdit>(dialog, "NotesMemo").setPlainText(QStringLiteral("Calls on Mondays"));
        VerifyEditing(dialog, QStringLiteral(" Adding..."));
        Child<QPushButton>(dialog, "ButtonSave").click();

        // A valid save raises no prompt. It returns straight to browsing with the new agent
        // selected and its details shown.
        QVERIFY(prompts.prompts.isEmpty());
        VerifyBrowsing(dialog, true);
        QCOMPARE(Items(&Child<QComboBox>(dialog, "AgentCombo")), QStringList{QStringLiteral("Smith & Co")});
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").currentText(), QStringLiteral("Smith & Co"));
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), QStringLiteral("Smith & Co"));
        QCOMPARE(Child<QPlainTextEdit>(dialog, "AddressMemo").toPlainText(),
                 QStringLiteral("1 High Street\nLeeds"));
        auto agents = OnFile<TJSON_Agent>(QStringLiteral("Agents.dat"));
        QCOMPARE(agents.size(), size_t(1));
        QCOMPARE(agents[0]->Reference, QStringLiteral("Smith & Co"));
        QCOMPARE(agents[0]->Vrn, QStringLiteral("123456789012"));
        QCOMPARE(FromCommaText(agents[0]->Address), QStringList({"1 High Street", "Leeds"}));
        QCOMPARE(FromCommaText(agents[0]->AdditionalInfo), QStringList{QStringLiteral("Calls on Mondays")});

        // A name is required; the number is not.
        Child<QPushButton>(dialog, "AgentAdd").click();
        // A save with an empty name raises exactly one prompt. The window stays in the Adding
        // state, and nothing reaches the file.
        Child<QPushButton>(dialog, "ButtonSave").click();
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Missing Name"));
        QCOMPARE(prompts.prompts[0].text, QStringLiteral("Please specify a Name."));
        VerifyEditing(dialog, QStringLiteral(" Adding..."));

        // The same name again is a second agent under that name.
        QTest::keyClicks(&Child<QLineEdit>(dialog, "NameEdit"), QStringLiteral("Smith & Co"));
        // A name already in use does not block the save; a second record is appended. It has an
        // empty VRN and its own GUID, and only the GUID tells the two apart.
        Child<QPushButton>(dialog, "ButtonSave").click();
        QCOMPARE(Items(&Child<QComboBox>(dialog, "AgentCombo")), QStringList({"Smith & Co", "Smith & Co"}));
        agents = OnFile<TJSON_Agent>(QStringLiteral("Agents.dat"));
        QCOMPARE(agents.size(), size_t(2));
        QCOMPARE(agents[1]->Reference, QStringLiteral("Smith & Co"));
        QCOMPARE(agents[1]->Vrn, QString());
        QVERIFY(agents[0]->GUID != agents[1]->GUID);
        // Lookups by the name find the first.
        QCOMPARE(Child<QLineEdit>(dialog, "VrnEdit").text(), QStringLiteral("123456789012"));
    }

    void renamedAgentTakesItsBusinesses()
    {
        // Smith is stored capitalised, while the first business refers to "smith" and the window
        // opens with "SMITH". References therefore match in any letter case, and the list shows
        // the stored spelling.
        AddAgent(QStringLiteral("Smith"), QStringLiteral("111111111"), {QStringLiteral("Leeds")}, {});
        AddAgent(QStringLiteral("Jones"), QString(), {}, {});
        const int first = AddBusiness(QStringLiteral("First Ltd"), QStringLiteral("smith"));
        AddBusiness(QStringLiteral("Second Ltd"), QStringLiteral("Jones"));
        TestSession().Store().SetClientIndex(first);
        TScriptedPrompts prompts;
        TAgentsDialog dialog(TestSession(), nullptr, QStringLiteral("SMITH"));
        // Jones is listed before Smith although Smith was saved first, so the list is ordered by
        // name.
        QCOMPARE(Items(&Child<QComboBox>(dialog, "AgentCombo")), QStringList({"Jones", "Smith"}));
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").currentText(), QStringLiteral("Smith"));
        QCOMPARE(Child<QLineEdit>(dialog, "VrnEdit").text(), QStringLiteral("111111111"));
        VerifyBrowsing(dialog, true);

        // Typing in the agent box shows the agent it names, in any letter case, and none otherwise.
        Child<QComboBox>(dialog, "AgentCombo").lineEdit()->clear();
        // "jonesx" names no agent, so nothing is shown and the name edit is emptied. The Backspace
        // leaves "jones", which matches Jones despite the case.
        QTest::keyClicks(Child<QComboBox>(dialog, "AgentCombo").lineEdit(), QStringLiteral("jonesx"));
        VerifyBrowsing(dialog, false);
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), QString());
        QTest::keyClick(Child<QComboBox>(dialog, "AgentCombo").lineEdit(), Qt::Key_Backspace);
        VerifyBrowsing(dialog, true);
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), QStringLiteral("Jones"));
        // setText selects the agent as typing does, so the match follows any change of the text,
        // not only keystrokes.
        Child<QComboBox>(dialog, "AgentCombo").lineEdit()->setText(QStringLiteral("Smith"));
        QCOMPARE(Child<QLineEdit>(dialog, "VrnEdit").text(), QStringLiteral("111111111"));

        // Appending to the name puts the window into the Modifying state without any button being
        // pressed.
        QTest::keyClicks(&Child<QLineEdit>(dialog, "NameEdit"), QStringLiteral(" Partners"));
        VerifyEditing(dialog, QStringLiteral(" Modifying..."));
        Child<QPushButton>(dialog, "ButtonSave").click();

        VerifyBrowsing(dialog, true);
        QCOMPARE(Items(&Child<QComboBox>(dialog, "AgentCombo")), QStringList({"Jones", "Smith Partners"}));
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").currentText(), QStringLiteral("Smith Partners"));
        QCOMPARE(Child<QPlainTextEdit>(dialog, "AddressMemo").toPlainText(), QStringLiteral("Leeds"));
        // "First Ltd", whose reference was "smith", now holds "Smith Partners", while the Jones
        // business is untouched. A rename rewrites every business that matched the old name, and
        // the selected business in memory follows too.
        QCOMPARE(AgentRefsOnFile(), QStringList({"Smith Partners", "Jones"}));
        QCOMPARE(TestSession().Store().Client()->AgentRef, QStringLiteral("Smith Partners"));
        const auto agents = OnFile<TJSON_Agent>(QStringLiteral("Agents.dat"));
        QCOMPARE(agents.size(), size_t(2));
        // The renamed record keeps its place at [0] in the file rather than being appended.
        QCOMPARE(agents[0]->Reference, QStringLiteral("Smith Partners"));
        QVERIFY(prompts.prompts.isEmpty());
    }

    // Cancel and Escape return to the agent shown before, with its saved details; a second
    // Escape closes the window.
    void cancelReturnsToTheAgentShownBefore_data()
    {
        // The four rows cover both ways of cancelling, Escape and the button, from both editing
        // modes.
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("escape");
        QTest::newRow("adding, Escape") << true << true;
        QTest::newRow("adding, Cancel") << true << false;
        QTest::newRow("modifying, Escape") << false << true;
        QTest::newRow("modifying, Cancel") << false << false;
    }
    void cancelReturnsToTheAgentShownBefore()
    {
        QFETCH(bool, adding);
        QFETCH(bool, escape);
        AddAlphaAndBeta();
        // Beta's record is kept as its saved JSON text. After cancelling it is compared byte for
        // byte, to show that nothing was written.
        const QByteArray saved =
            OnFile<TJSON_Agent>(QStringLiteral("Agents.dat"))[1]->ToJsonString().toUtf8();
        TScriptedPrompts prompts;
        TAgentsDialog dialog(TestSession(), nullptr, QStringLiteral("Beta"));
        dialog.show();
        // Without Add, typing into the name edit while Beta is shown starts Modifying instead.
        if (adding)
            Child<QPushButton>(dialog, "AgentAdd").click();
        QTest::keyClicks(&Child<QLineEdit>(dialog, "NameEdit"), QStringLiteral("Gamma"));
        Child<QPlainTextEdit>(dialog, "NotesMemo").setPlainText(QStringLiteral("changed"));
        VerifyEditing(dialog, adding ? QStringLiteral(" Adding...") : QStringLiteral(" Modifying..."));
        if (escape)
            QTest::keyClick(&Child<QLineEdit>(dialog, "NameEdit"), Qt::Key_Escape);
        else
            Child<QPushButton>(dialog, "ButtonCloseCancel").click();

        // The first Escape only ends the edit. The window stays open and shows Beta as saved.
        QVERIFY(dialog.isVisible());
        VerifyBrowsing(dialog, true);
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").currentText(), QStringLiteral("Beta"));
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), QStringLiteral("Beta"));
        QCOMPARE(Child<QLineEdit>(dialog, "VrnEdit").text(), QStringLiteral("333333333"));
        QCOMPARE(Child<QPlainTextEdit>(dialog, "AddressMemo").toPlainText(), QStringLiteral("York"));
        QCOMPARE(Child<QPlainTextEdit>(dialog, "NotesMemo").toPlainText(), QStringLiteral("Second"));
        QCOMPARE(OnFile<TJSON_Agent>(QStringLiteral("Agents.dat"))[1]->ToJsonString().toUtf8(), saved);

        // Now in the browsing state, the same key rejects the dialog and hides it.
        QTest::keyClick(&Child<QLineEdit>(dialog, "NameEdit"), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(prompts.prompts.isEmpty());
    }

    // Adding from no agent at all and cancelling returns to none.
    void cancelledAddingFromNoAgentReturnsToNone()
    {
        AddAlphaAndBeta();
        // "Nobody" matches no agent, so the window opens with none shown. Cancelling an add brings
        // it back to that empty state, and the two saved agents stay on file.
        TAgentsDialog dialog(TestSession(), nullptr, QStringLiteral("Nobody"));
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").currentText(), QString());
        Child<QPushButton>(dialog, "AgentAdd").click();
        QTest::keyClicks(&Child<QLineEdit>(dialog, "NameEdit"), QStringLiteral("Gamma"));
        Child<QPushButton>(dialog, "ButtonCloseCancel").click();
        VerifyBrowsing(dialog, false);
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), QString());
        QCOMPARE(OnFile<TJSON_Agent>(QStringLiteral("Agents.dat")).size(), size_t(2));
    }

    void deleteAsksAndLeavesItsBusinessesWithoutAnAgent()
    {
        AddAgent(QStringLiteral("Smith"), QStringLiteral("111111111"), {}, {});
        AddAgent(QStringLiteral("Jones"), QString(), {}, {});
        AddBusiness(QStringLiteral("First Ltd"), QStringLiteral("Smith"));
        AddBusiness(QStringLiteral("Second Ltd"), QStringLiteral("Jones"));
        // The third business spells the reference "SMITH", so the delete has to clear references
        // in any letter case.
        AddBusiness(QStringLiteral("Third Ltd"), QStringLiteral("SMITH"));
        TScriptedPrompts prompts;
        TAgentsDialog dialog(TestSession(), nullptr, QStringLiteral("Smith"));

        // The scripted prompt returns the button index given here. Index 1 is "No" in the button
        // list checked below, and it is also the default button.
        prompts.answers = {1}; // No
        Child<QPushButton>(dialog, "AgentDelete").click();
        QCOMPARE(prompts.prompts.size(), 1);
        const TPromptRequest& asked = prompts.prompts[0];
        QCOMPARE(asked.kind, QStringLiteral("confirmation"));
        QCOMPARE(asked.caption, QStringLiteral(" Confirm Delete"));
        QCOMPARE(asked.text, QStringLiteral("Are you sure you want to delete the agent ?"));
        QCOMPARE(asked.buttons, QStringList({"Yes", "No"}));
        QCOMPARE(asked.defaultButton, 1);
        QCOMPARE(asked.owner, static_cast<QObject*>(&dialog));
        // Answering No changes nothing, neither in the window nor on disk.
        QCOMPARE(Items(&Child<QComboBox>(dialog, "AgentCombo")), QStringList({"Jones", "Smith"}));
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").currentText(), QStringLiteral("Smith"));
        QCOMPARE(OnFile<TJSON_Agent>(QStringLiteral("Agents.dat")).size(), size_t(2));
        QCOMPARE(AgentRefsOnFile(), QStringList({"Smith", "Jones", "SMITH"}));

        prompts.answers = {0}; // Yes
        Child<QPushButton>(dialog, "AgentDelete").click();
        QCOMPARE(prompts.prompts.size(), 2);
        QCOMPARE(Items(&Child<QComboBox>(dialog, "AgentCombo")), QStringList{QStringLiteral("Jones")});
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").currentText(), QString());
        QCOMPARE(Child<QLineEdit>(dialog, "VrnEdit").text(), QString());
        VerifyBrowsing(dialog, false);
        const auto agents = OnFile<TJSON_Agent>(QStringLiteral("Agents.dat"));
        QCOMPARE(agents.size(), size_t(1));
        QCOMPARE(agents[0]->Reference, QStringLiteral("Jones"));
        // The deleted agent's businesses keep their places in the file with an empty reference,
        // and the Jones business keeps its own.
        QCOMPARE(AgentRefsOnFile(), QStringList({"", "Jones", ""}));
    }

    void lookupFillsTheDetailsWithTheSelectedBusinessToken()
    {
        // Two sandbox organisations are made. The first becomes the selected business whose token
        // authorises the lookup; the second plays the agent whose number is looked up.
        const auto business = TestSandboxService().CreateTestOrganisation();
        const auto agent = TestSandboxService().CreateTestOrganisation();
        const int index = AddBusiness(QStringLiteral("Selected Ltd"), QString());
        TestSession().Store().SetClientIndex(index);
        // Tokens are issued for the business's VRN and stored on the selected business. With them
        // VrnLookUp is visible here, while in addedAgentIsListedAndSaved, without tokens, it is
        // hidden.
        const sandbox::TTokenPair tokens = TestSandboxService().IssueTokens({business.vrn});
        TestSession().Store().UpdateTokens(Q(tokens.accessToken), Q(tokens.refreshToken));
        // The expected address is the organisation name, two address lines, the postcode and "GB",
        // one to a line.
        const QString address =
            QStringList({Q(agent.organisationName), Q(agent.line1), Q(agent.line2), Q(agent.postcode), "GB"})
                .join(QLatin1Char('\n'));

        TScriptedPrompts prompts;
        TAgentsDialog dialog(TestSession(), nullptr, QString());
        QVERIFY(Child<QPushButton>(dialog, "VrnLookUp").isVisibleTo(&dialog));
        Child<QPushButton>(dialog, "AgentAdd").click();
        QVERIFY(!Child<QPushButton>(dialog, "VrnLookUp").isEnabled()); // no number yet
        QTest::keyClicks(&Child<QLineEdit>(dialog, "VrnEdit"), Q(agent.vrn));
        QVERIFY(Child<QPushButton>(dialog, "VrnLookUp").isEnabled());
        // This placeholder address must be replaced by the lookup result.
        Child<QPlainTextEdit>(dialog, "AddressMemo").setPlainText(QStringLiteral("old address"));
        Child<QPushButton>(dialog, "VrnLookUp").click();
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('\n'))));
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), Q(agent.organisationName));
        QCOMPARE(Child<QPlainTextEdit>(dialog, "AddressMemo").toPlainText(), address);

        // A name already typed is kept; a number HMRC does not know changes nothing.
        Child<QLineEdit>(dialog, "NameEdit").setText(QStringLiteral("My Agent"));
        // A second lookup of the same number keeps a name that has already been typed.
        Child<QPushButton>(dialog, "VrnLookUp").click();
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), QStringLiteral("My Agent"));
        Child<QLineEdit>(dialog, "VrnEdit").setText(QStringLiteral("999999999"));
        // A number the sandbox does not know raises one prompt and leaves the name, the address
        // and the typed number as they were.
        Child<QPushButton>(dialog, "VrnLookUp").click();
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" VAT Registration Number Not Found"));
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), QStringLiteral("My Agent"));
        QCOMPARE(Child<QPlainTextEdit>(dialog, "AddressMemo").toPlainText(), address);
        QCOMPARE(Child<QLineEdit>(dialog, "VrnEdit").text(), QStringLiteral("999999999"));

        // Looking up a saved agent's number is an edit of that agent.
        Child<QLineEdit>(dialog, "VrnEdit").setText(Q(agent.vrn));
        // The agent is saved as "My Agent" with the known number, which returns the window to
        // browsing. Looking up that saved agent's number then enters Modifying and keeps its name.
        Child<QPushButton>(dialog, "ButtonSave").click();
        VerifyBrowsing(dialog, true);
        Child<QPushButton>(dialog, "VrnLookUp").click();
        VerifyEditing(dialog, QStringLiteral(" Modifying..."));
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), QStringLiteral("My Agent"));
    }

    void opensBesideAnOwnerThatIsNotTheMainWindow()
    {
        QWidget owner;
        owner.move(200, 150);
        owner.show();
        TAgentsDialog dialog(TestSession(), &owner, QString());
        // When the owner is not the main window, the dialog opens 32 pixels right of and below it:
        // an owner at (200, 150) puts the dialog at (232, 182).
        QCOMPARE(dialog.pos(), owner.pos() + QPoint(32, 32));
    }
};

QUILLON_QTEST_MAIN(AgentsDialogTest)
#include "AgentsDialogTest.moc"
