// The business window through the real window against the in-process sandbox: creation by mode,
// Create, Lookup and the proof of check, the agent box, Manage, the save steps and closing.
#include "gui/ui/BusinessDialog.h"

#include "SandboxService.h"
#include "app/Global.h"
#include "gui/ui/AgentsDialog.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/ModalWindows.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/VatNumberLookups.h"
#include "support/WindowChildren.h"
#include "text/CommaText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>
#include <memory>

namespace {

// A nine-digit number the sandbox answers with kKnownName and a four-line address; it also serves
// as the selected business's number when that business has an agent, so modify mode shows it.
const QString kKnown = QStringLiteral("553557881"); // Credite Sberger Donal Inc.
const QString kKnownName = QStringLiteral("Credite Sberger Donal Inc.");
const QString kAcme = QStringLiteral("Acme Agents");
const QString kAcmeVrn = QStringLiteral("146295999727");
const QString kBeta = QStringLiteral("Beta Agents");
const QString kBetaVrn = QStringLiteral("948561936944");
// The proof stored on the selected business; proofs from the sandbox are nine characters, so a
// kept proof can be told from a renewed one by comparing with this value.
const QString kStoredProof = QStringLiteral("STOREDPRF");

// The business lines of Clients.dat as saved.
QStringList SavedLines()
{
    // Reads the file itself rather than the store in memory, so only what has been written counts;
    // the line count is the number of businesses, which is one after SelectBusiness and two after
    // an add.
    return SplitDataLines(
        QString::fromUtf8(ReadAll(TestSession().DataFolder() + QStringLiteral("/Clients.dat"))));
}

std::unique_ptr<TJSON_Client> SavedBusiness(int index)
{
    const QStringList lines = SavedLines();
    // Gives null when the index is past the last line, so callers QVERIFY the pointer before
    // reading it.
    return index < lines.size() ? TJSON_Client::FromJsonString(lines.at(index)) : nullptr;
}

// Picks an item from the agent box's list as the user does.
void Choose(QComboBox* combo, const QString& item)
{
    // The popup, current index and Return key make the box react to a pick as it would to a user,
    // rather than through a programmatic index change.
    const int row = combo->findText(item);
    QVERIFY2(row >= 0, qPrintable(item));
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(combo->currentText(), item);
}

void TypeInto(QWidget* box, const QString& text)
{
    // keyClicks sends one key event per character, so the box's input filter and edit handlers
    // run; setText is used instead where the test wants to bypass them.
    QTest::keyClicks(box, text);
}

QStringList MemoLines(const QPlainTextEdit* memo)
{
    // Splits the memo's text the same way as saved data lines, so memo contents and saved
    // addresses compare line by line.
    return SplitDataLines(memo->toPlainText());
}

} // namespace

// Lets a data column hold a lambda, so each row of the Manage test can carry the change to make in
// the agents window.
Q_DECLARE_METATYPE(std::function<void()>)

class BusinessDialogTest : public QObject
{
    Q_OBJECT

    // The business selected in the main window (its token serves every lookup) at position 0;
    // with an agent, a proof, receipts and sheet settings when `withAgent`.
    static void SelectBusiness(bool withAgent)
    {
        TJSON_Client business;
        business.SearchRef = QStringLiteral("Selected Ltd");
        business.Vrn = withAgent ? kKnown : QStringLiteral("600000001");
        // The token is always issued for 600000001, even when the business's number is kKnown, so
        // the one token serves lookups for any number.
        business.AccessToken =
            QString::fromStdString(TestSandboxService().IssueTokens({"600000001"}).accessToken);
        business.RefreshToken = QStringLiteral("refresh-token");
        business.Address = ToCommaText({QStringLiteral("1 Old Road"), QStringLiteral("Oldtown")});
        business.AdditionalInfo = ToCommaText({QStringLiteral("a note")});
        if (withAgent) {
            business.AgentRef = kAcme;
            business.ConsultationNumber = kStoredProof;
            business.Excel1 = QStringLiteral("Sheet1|B2");
            business.AddSubmissionReceipt(QStringLiteral("XM002610011594"), QStringLiteral("123456789012"),
                                          QStringLiteral("DD"), QStringLiteral("18A1"),
                                          QStringLiteral("2024-01-01T09:30:47Z"), QStringLiteral("r1"),
                                          QStringLiteral("2024-01-01T09:30:47.000Z"));
        }
        // AddClient gives the new position and SetClientIndex selects it; with the store reset in
        // init this is the only business, so it sits at position 0 and is saved as the only line.
        TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
        // Agents get their tokens on their own; the business's token is the agent's then.
        if (withAgent)
            TestSession().Store().UpdateTokens(business.AccessToken, business.RefreshToken);
    }

    static void Open(TBusinessDialog& dialog)
    {
        // Waiting for exposure makes key clicks and focus checks act on a shown window; clearing
        // requests afterwards drops any lookups made while building and showing it, so tests count
        // only their own.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TestSandboxService().ClearRequests();
    }

private slots:
    void init()
    {
        ResetProgramState();
        TestSession().Store().UpdateAgentReference(QString(), kBeta, kBetaVrn, QString(), QString());
        TestSession().Store().UpdateAgentReference(QString(), kAcme, kAcmeVrn, QString(), QString());
    }

    void creationByMode_data()
    {
        QTest::addColumn<bool>("sandbox");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("lookup");
        // Each row gives sandbox, add, selected, then whether Create and Lookup are visible:
        // Create only in sandbox add mode, Lookup hidden only when no business is selected to lend
        // its token.
        QTest::newRow("production, add") << false << true << true << false << true;
        QTest::newRow("sandbox, add") << true << true << true << true << true;
        QTest::newRow("sandbox, add, no business selected") << true << true << false << true << false;
        QTest::newRow("sandbox, modify") << true << false << true << false << true;
        QTest::newRow("production, modify") << false << false << true << false << true;
    }
    void creationByMode()
    {
        QFETCH(bool, sandbox);
        QFETCH(bool, add);
        QFETCH(bool, selected);
        QFETCH(bool, create);
        QFETCH(bool, lookup);
        // Modify mode gets the business with agent, proof and notes so every box has something to
        // show; add mode only needs a selected business for its token.
        if (selected)
            SelectBusiness(!add);
        // Set before the dialog is built, since the buttons' visibility is checked straight after
        // construction.
        TestSession().SetCommandLine(sandbox ? QStringList{QStringLiteral("-sandbox")} : QStringList{});
        TBusinessDialog dialog(TestSession(), nullptr, add);
        QCOMPARE(Child<QPushButton>(dialog, "ButtonCreate").isVisibleTo(&dialog), create);
        QCOMPARE(Child<QPushButton>(dialog, "VrnLookUp").isVisibleTo(&dialog), lookup);
        QCOMPARE(dialog.windowTitle(),
                 add ? QStringLiteral(" Add Business") : QStringLiteral(" Modify Business"));
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").toolTip(),
                 add ? QStringLiteral("Determines the agent the business is assigned to.")
                     : QStringLiteral("Determines the agent associated with the business."));
        QCOMPARE(Child<QPushButton>(dialog, "ButtonSave").toolTip(),
                 add ? QStringLiteral("Adds the business and closes the window.")
                     : QStringLiteral("Saves the changes made and closes the window."));
        // Filling the boxes is no edit.
        QVERIFY(!Child<QPushButton>(dialog, "ButtonSave").isEnabled());
        QCOMPARE(Child<QPushButton>(dialog, "ButtonCloseCancel").text(), QStringLiteral("Close"));
        // Lookup must also have a number to look up: in add mode the number box starts empty, so
        // it is disabled even where visible.
        QCOMPARE(Child<QPushButton>(dialog, "VrnLookUp").isEnabled(), lookup && !add);
        // ClickFocus keeps the proof and address boxes out of the Tab order while still letting a
        // click focus them.
        QCOMPARE(Child<QLineEdit>(dialog, "CheckProofEdit").focusPolicy(), Qt::ClickFocus);
        QVERIFY(Child<QLineEdit>(dialog, "CheckProofEdit").isReadOnly());
        QCOMPARE(Child<QPlainTextEdit>(dialog, "AddressMemo").focusPolicy(), Qt::ClickFocus);
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").lineEdit()->placeholderText(),
                 QStringLiteral(" None"));

        QStringList items;
        for (int i = 0; i < Child<QComboBox>(dialog, "AgentCombo").count(); ++i)
            items << Child<QComboBox>(dialog, "AgentCombo").itemText(i);
        // None comes last, after the agents, whatever their order of addition.
        QCOMPARE(items, (QStringList{kAcme, kBeta, QStringLiteral("None")}));
        if (add) {
            QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").currentText(), QString());
            QCOMPARE(Child<QLineEdit>(dialog, "VrnEdit").text(), QString());
        } else {
            QCOMPARE(Child<QLineEdit>(dialog, "VrnEdit").text(), kKnown);
            QCOMPARE(Child<QLineEdit>(dialog, "CheckProofEdit").text(), kStoredProof);
            QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), QStringLiteral("Selected Ltd"));
            QCOMPARE(MemoLines(&Child<QPlainTextEdit>(dialog, "AddressMemo")),
                     (QStringList{QStringLiteral("1 Old Road"), QStringLiteral("Oldtown")}));
            QCOMPARE(MemoLines(&Child<QPlainTextEdit>(dialog, "NotesMemo")),
                     QStringList{QStringLiteral("a note")});
            QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").currentText(), kAcme);
            // Filling the box with the stored agent leaves no text selected.
            QVERIFY(!Child<QComboBox>(dialog, "AgentCombo").lineEdit()->hasSelectedText());
        }
    }

    void numberBoxTakesOnlyTwelveDigits()
    {
        TBusinessDialog dialog(TestSession(), nullptr, true);
        Open(dialog);
        // Letters, dash and spaces are dropped and typing stops at twelve digits: the fifteen
        // digits typed become 123456789012.
        TypeInto(&Child<QLineEdit>(dialog, "VrnEdit"), QStringLiteral("12a3-45 6789012345"));
        QCOMPARE(Child<QLineEdit>(dialog, "VrnEdit").text(), QStringLiteral("123456789012"));
    }

    // Without authority there is no token to look with: picking an agent asks HMRC nothing and
    // opens no window; the proof stays empty.
    void choosingAnAgentWithoutAuthorityAsksNothing()
    {
        // Captures any message box the dialog would show so the test can assert none appeared.
        TScriptedPrompts prompts;
        TBusinessDialog dialog(TestSession(), nullptr, true);
        Open(dialog);
        TypeInto(&Child<QLineEdit>(dialog, "VrnEdit"), kKnown);
        // Clears the number-typing requests so only what choosing the agent sends is counted.
        TestSandboxService().ClearRequests();
        Choose(&Child<QComboBox>(dialog, "AgentCombo"), kBeta);
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('|'))));
        QCOMPARE(VatNumberLookups(), QStringList());
        QCOMPARE(Child<QLineEdit>(dialog, "CheckProofEdit").text(), QString());
    }

    void createFillsATestOrganisationThatSaveAdds()
    {
        // A selected business without an agent supplies the token Create and Lookup use.
        SelectBusiness(false);
        TestSession().SetCommandLine({QStringLiteral("-sandbox")});
        TScriptedPrompts prompts;
        TBusinessDialog dialog(TestSession(), nullptr, true);
        Open(dialog);
        // Set before Create to show that an existing first line is kept and the organisation's
        // lines come after it.
        Child<QPlainTextEdit>(dialog, "AddressMemo").setPlainText(QStringLiteral("Back Office"));
        Child<QPushButton>(dialog, "ButtonCreate").click();

        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('|'))));
        const QString vrn = Child<QLineEdit>(dialog, "VrnEdit").text();
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{9}$")).match(vrn).hasMatch());
        QVERIFY(Child<QLineEdit>(dialog, "NameEdit").text().startsWith(QStringLiteral("Company ")));
        QCOMPARE(Child<QLineEdit>(dialog, "CheckProofEdit").text(), QString());
        const QStringList address = MemoLines(&Child<QPlainTextEdit>(dialog, "AddressMemo"));
        // Index 0 is the kept line, 1 and 2 the address lines, 3 the postcode, 4 blank, 5 the user
        // id and 6 the password.
        QCOMPARE(address.size(), 7); // kept line, two lines and postcode, empty line, sign-in
        QCOMPARE(address.at(0), QStringLiteral("Back Office"));
        QCOMPARE(address.at(3), QStringLiteral("TS1 1PA"));
        QCOMPARE(address.at(4), QString());
        QVERIFY(QRegularExpression(QStringLiteral("^UserId: \\d{12}$")).match(address.at(5)).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^Password: \\w{12}$")).match(address.at(6)).hasMatch());
        QVERIFY(Child<QPushButton>(dialog, "ButtonSave").isEnabled());
        QCOMPARE(Child<QPushButton>(dialog, "ButtonCloseCancel").text(), QStringLiteral("Cancel"));

        // The organisation is one HMRC knows.
        Child<QPushButton>(dialog, "VrnLookUp").click();
        // With no agent chosen there is one plain lookup of the number and no agent-qualified one.
        QCOMPARE(VatNumberLookups(), QStringList{vrn});
        QVERIFY(Child<QLineEdit>(dialog, "NameEdit").text().startsWith(QStringLiteral("Company ")));

        // The lookup replaced the address, so the Create address is put back to check that Save
        // stores the memo's lines as they stand.
        Child<QPlainTextEdit>(dialog, "AddressMemo").setPlainText(address.join(QLatin1Char('\n')));
        Child<QPushButton>(dialog, "ButtonSave").click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(SavedLines().size(), 2);
        const std::unique_ptr<TJSON_Client> added = SavedBusiness(1);
        QVERIFY(added);
        QCOMPARE(added->Vrn, vrn);
        QCOMPARE(added->SearchRef, Child<QLineEdit>(dialog, "NameEdit").text());
        QCOMPARE(FromCommaText(added->Address), address);
        QCOMPARE(added->AgentRef, QString());
        // The new business takes none of the selected business's tokens, agent or receipts.
        QVERIFY(added->AccessToken.isEmpty() && added->RefreshToken.isEmpty());
        QVERIFY(added->SubmissionReceipts.isEmpty());
    }

    void lookupFillsABlankNameTheAddressAndTheProof()
    {
        SelectBusiness(false);
        TScriptedPrompts prompts;
        TBusinessDialog dialog(TestSession(), nullptr, true);
        Open(dialog);
        Choose(&Child<QComboBox>(dialog, "AgentCombo"), kAcme);
        // Choosing an agent with an empty number asks nothing, and Lookup stays disabled until a
        // number is typed.
        QCOMPARE(VatNumberLookups(), QStringList()); // no number yet
        QVERIFY(!Child<QPushButton>(dialog, "VrnLookUp").isEnabled());
        TypeInto(&Child<QLineEdit>(dialog, "VrnEdit"), kKnown);
        QVERIFY(Child<QPushButton>(dialog, "VrnLookUp").isEnabled());

        Child<QPushButton>(dialog, "VrnLookUp").click();
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), kKnownName);
        QCOMPARE(MemoLines(&Child<QPlainTextEdit>(dialog, "AddressMemo")),
                 (QStringList{kKnownName, QStringLiteral("131B Barton Hamlet"), QStringLiteral("SW97 5CK"),
                              QStringLiteral("GB")}));
        QCOMPARE(Child<QLineEdit>(dialog, "CheckProofEdit").text().size(), 9);
        // A lookup with an agent makes two requests in order: the plain number, then the number
        // with the agent's number to obtain the nine-character proof.
        QCOMPARE(VatNumberLookups(), (QStringList{kKnown, kKnown + QLatin1Char('/') + kAcmeVrn}));

        // A name already given stays; the address is replaced.
        Child<QLineEdit>(dialog, "NameEdit").setText(QStringLiteral("Our Name"));
        Child<QPlainTextEdit>(dialog, "AddressMemo").setPlainText(QStringLiteral("Somewhere"));
        Child<QPushButton>(dialog, "VrnLookUp").click();
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), QStringLiteral("Our Name"));
        QCOMPARE(MemoLines(&Child<QPlainTextEdit>(dialog, "AddressMemo")).size(), 4);
        QVERIFY(prompts.prompts.isEmpty());

        // A changed number is unchecked at once.
        QTest::keyClick(&Child<QLineEdit>(dialog, "VrnEdit"), Qt::Key_Backspace);
        QCOMPARE(Child<QLineEdit>(dialog, "CheckProofEdit").text(), QString());
        TypeInto(&Child<QLineEdit>(dialog, "VrnEdit"), QStringLiteral("1"));
        QCOMPARE(Child<QLineEdit>(dialog, "CheckProofEdit").text(), QString());

        // A failed lookup tells why, changes nothing and puts the focus back into the number.
        Child<QLineEdit>(dialog, "VrnEdit").setText(QStringLiteral("123456789"));
        // Focus is moved away first so that landing back in the number box shows the dialog put it
        // there.
        Child<QLineEdit>(dialog, "NameEdit").setFocus();
        Child<QPushButton>(dialog, "VrnLookUp").click();
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" VAT Registration Number Not Found"));
        QCOMPARE(Child<QLineEdit>(dialog, "NameEdit").text(), QStringLiteral("Our Name"));
        QCOMPARE(MemoLines(&Child<QPlainTextEdit>(dialog, "AddressMemo")).size(), 4);
        QCOMPARE(dialog.focusWidget(), &Child<QLineEdit>(dialog, "VrnEdit"));
    }

    void choosingAnAgentKeepsOrRenewsTheProof()
    {
        SelectBusiness(true);
        TScriptedPrompts prompts;
        TBusinessDialog dialog(TestSession(), nullptr, false);
        Open(dialog);

        // Re-choosing the stored agent keeps the stored proof and asks nothing, but still counts
        // as an edit, enabling Save.
        Choose(&Child<QComboBox>(dialog, "AgentCombo"), kAcme);
        QCOMPARE(Child<QLineEdit>(dialog, "CheckProofEdit").text(), kStoredProof);
        QCOMPARE(VatNumberLookups(), QStringList());
        QVERIFY(Child<QPushButton>(dialog, "ButtonSave").isEnabled());

        // A different agent triggers the two-request lookup with that agent's number and a new
        // proof.
        Choose(&Child<QComboBox>(dialog, "AgentCombo"), kBeta);
        const QString betaProof = Child<QLineEdit>(dialog, "CheckProofEdit").text();
        QCOMPARE(betaProof.size(), 9);
        QVERIFY(betaProof != kStoredProof);
        QCOMPARE(VatNumberLookups(), (QStringList{kKnown, kKnown + QLatin1Char('/') + kBetaVrn}));

        TestSandboxService().ClearRequests();
        // None clears the proof without any request; choosing Beta again fetches a proof anew.
        Choose(&Child<QComboBox>(dialog, "AgentCombo"), QStringLiteral("None"));
        QCOMPARE(Child<QLineEdit>(dialog, "CheckProofEdit").text(), QString());
        QCOMPARE(VatNumberLookups(), QStringList());
        Choose(&Child<QComboBox>(dialog, "AgentCombo"), kBeta);
        QCOMPARE(Child<QLineEdit>(dialog, "CheckProofEdit").text().size(), 9);
        QVERIFY(prompts.prompts.isEmpty());

        // Saved with the new agent and proof; tokens, receipts and sheet settings stay.
        const std::unique_ptr<TJSON_Client> before = SavedBusiness(0);
        const QString proof = Child<QLineEdit>(dialog, "CheckProofEdit").text();
        Child<QPlainTextEdit>(dialog, "NotesMemo").setPlainText(QStringLiteral("changed"));
        Child<QPushButton>(dialog, "ButtonSave").click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Still one line: modify replaces the business in place rather than adding one.
        QCOMPARE(SavedLines().size(), 1);
        const std::unique_ptr<TJSON_Client> after = SavedBusiness(0);
        QVERIFY(before && after);
        QCOMPARE(after->AgentRef, kBeta);
        QCOMPARE(after->ConsultationNumber, proof);
        // A single-line note is stored as the text itself.
        QCOMPARE(after->AdditionalInfo, QStringLiteral("changed"));
        QCOMPARE(after->Address, before->Address);
        QCOMPARE(after->AccessToken, before->AccessToken);
        QCOMPARE(after->RefreshToken, before->RefreshToken);
        QCOMPARE(after->Excel1, before->Excel1);
        QCOMPARE(after->SubmissionReceipts.size(), 1);
        QCOMPARE(after->SubmissionReceipts[0].ToJsonString(), before->SubmissionReceipts[0].ToJsonString());
    }

    void manageKeepsTheChosenAgentByItsIdentity_data()
    {
        QTest::addColumn<std::function<void()>>("change"); // what happens in the agents window
        QTest::addColumn<QString>("shown");
        // The rename keeps the agent's number, so the dialog must find its agent by identity, not
        // by the old name.
        QTest::newRow("renamed") << std::function<void()>([] {
            TestSession().Store().UpdateAgentReference(kAcme, QStringLiteral("Acme Renamed"), kAcmeVrn, {},
                                                       {});
        }) << QStringLiteral("Acme Renamed");
        QTest::newRow("deleted") << std::function<void()>([] { TestSession().Store().DeleteAgent(kAcme); })
                                 << QString();
        QTest::newRow("untouched") << std::function<void()>([] {}) << kAcme;
    }
    void manageKeepsTheChosenAgentByItsIdentity()
    {
        QFETCH(std::function<void()>, change);
        QFETCH(QString, shown);
        SelectBusiness(true);
        TScriptedPrompts prompts;
        TBusinessDialog dialog(TestSession(), nullptr, false);
        Open(dialog);
        QPoint agentsAt;
        // Runs when the agents window opens modally: records its position, makes the row's change,
        // then closes it with reject.
        OnModal<TAgentsDialog>(this, [&](TAgentsDialog& agents) {
            agentsAt = agents.pos();
            change();
            agents.reject();
        });
        Child<QPushButton>(dialog, "AgentManage").click();
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").currentText(), shown);
        // The agents window opens 32 pixels right of and below the business window.
        QCOMPARE(agentsAt, dialog.pos() + QPoint(32, 32));
        // A renamed agent is listed under its new name and shown; a deleted one leaves the box
        // empty and is no longer listed.
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").findText(shown) >= 0, !shown.isEmpty());
        QCOMPARE(Child<QComboBox>(dialog, "AgentCombo").findText(kAcme) >= 0, shown == kAcme);
        // Managing agents touches neither the proof nor the edit state, even when the chosen agent
        // was renamed or deleted.
        QCOMPARE(Child<QLineEdit>(dialog, "CheckProofEdit").text(), kStoredProof);
        QVERIFY(!Child<QPushButton>(dialog, "ButtonSave").isEnabled());
    }

    void saveStopsAtTheBoxAtFault_data()
    {
        QTest::addColumn<QString>("vrn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("agent");
        // Rows give number, name, typed agent, expected caption, message and the name of the box
        // that should get focus.
        QTest::addColumn<QString>("caption"); // empty: the standard one
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no number") << QString() << QStringLiteral("Name") << QString()
                                   << QStringLiteral(" Missing VAT Registration Number")
                                   << QStringLiteral("Please specify a valid VAT Registration Number.")
                                   << QStringLiteral("VrnEdit");
        QTest::newRow("short number")
            << QStringLiteral("12345") << QStringLiteral("Name") << QString()
            << QStringLiteral(" Invalid VAT Registration Number")
            << QStringLiteral("The VAT registration number is invalid.\rIt must be 9 or 12 digits.")
            << QStringLiteral("VrnEdit");
        QTest::newRow("blank name") << kKnown << QStringLiteral("   ") << QString()
                                    << QStringLiteral(" Missing Name")
                                    << QStringLiteral("Please specify a Name.") << QStringLiteral("NameEdit");
        // Acme alone is only part of an agent's name and matches none, so Save refuses it.
        QTest::newRow("unknown agent")
            << kKnown << QStringLiteral("Name") << QStringLiteral("Acme") << QString()
            << QStringLiteral("Agent not found.") << QStringLiteral("AgentCombo");
    }
    void saveStopsAtTheBoxAtFault()
    {
        QFETCH(QString, vrn);
        QFETCH(QString, name);
        QFETCH(QString, agent);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        SelectBusiness(false);
        TScriptedPrompts prompts;
        TBusinessDialog dialog(TestSession(), nullptr, true);
        Open(dialog);
        // setText puts the raw value in, bypassing the twelve-digit filter, so a short or empty
        // number reaches the save checks.
        Child<QLineEdit>(dialog, "VrnEdit").setText(vrn);
        Child<QLineEdit>(dialog, "NameEdit").setText(name);
        TypeInto(&Child<QComboBox>(dialog, "AgentCombo"), agent);
        // Focus starts in the notes so the focus check shows Save moved it to the box at fault.
        Child<QPlainTextEdit>(dialog, "NotesMemo").setFocus();
        Child<QPushButton>(dialog, "ButtonSave").click();

        QVERIFY(dialog.isVisible());
        // A refused save leaves the dialog open with the default Rejected result and writes
        // nothing, so the file still holds one line.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].kind, QStringLiteral("information"));
        if (!caption.isEmpty())
            QCOMPARE(prompts.prompts[0].caption, caption);
        QCOMPARE(prompts.prompts[0].text, text);
        QVERIFY(dialog.focusWidget());
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        QCOMPARE(SavedLines().size(), 1);
    }

    void agentBoxWordsStoreTheReference_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // None in any case and with spaces around means no agent and stores an empty reference.
        QTest::newRow("none") << QStringLiteral("  none ") << QString();
        QTest::newRow("NONE") << QStringLiteral("NONE") << QString();
        // An agent's name in other case passes the agent check and is stored trimmed but in the
        // case typed, not as the agent's own spelling.
        QTest::newRow("an agent's name in other case")
            << QStringLiteral(" acme agents ") << QStringLiteral("acme agents");
    }
    void agentBoxWordsStoreTheReference()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        SelectBusiness(false);
        TScriptedPrompts prompts;
        TBusinessDialog dialog(TestSession(), nullptr, true);
        Open(dialog);
        TypeInto(&Child<QLineEdit>(dialog, "VrnEdit"), kKnown);
        TypeInto(&Child<QLineEdit>(dialog, "NameEdit"), QStringLiteral("Worded Ltd"));
        // Typed into the box's edit line rather than picked, so the save must resolve the words
        // itself.
        TypeInto(&Child<QComboBox>(dialog, "AgentCombo"), typed);
        Child<QPushButton>(dialog, "ButtonSave").click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(prompts.prompts.isEmpty());
        QCOMPARE(SavedLines().size(), 2);
        const std::unique_ptr<TJSON_Client> added = SavedBusiness(1);
        QVERIFY(added);
        QCOMPARE(added->AgentRef, stored);
        QCOMPARE(added->SearchRef, QStringLiteral("Worded Ltd"));
    }

    void closeOrCancelAndEscape_data()
    {
        QTest::addColumn<QString>("edit"); // the box typed into, or none
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("escapeFrom");
        // Rows give the box typed into (none when empty), the expected button caption and the box
        // Escape is pressed in.
        QTest::newRow("untouched") << QString() << QStringLiteral("Close") << QStringLiteral("VrnEdit");
        QTest::newRow("name typed") << QStringLiteral("NameEdit") << QStringLiteral("Cancel")
                                    << QStringLiteral("NameEdit");
        QTest::newRow("notes typed") << QStringLiteral("NotesMemo") << QStringLiteral("Cancel")
                                     << QStringLiteral("NotesMemo");
        QTest::newRow("agent typed") << QStringLiteral("AgentCombo") << QStringLiteral("Cancel")
                                     << QStringLiteral("AgentCombo");
    }
    void closeOrCancelAndEscape()
    {
        QFETCH(QString, edit);
        QFETCH(QString, caption);
        QFETCH(QString, escapeFrom);
        SelectBusiness(false);
        TBusinessDialog dialog(TestSession(), nullptr, true);
        Open(dialog);
        if (!edit.isEmpty())
            TypeInto(dialog.findChild<QWidget*>(edit), QStringLiteral("x"));
        QCOMPARE(Child<QPushButton>(dialog, "ButtonCloseCancel").text(), caption);
        QCOMPARE(Child<QPushButton>(dialog, "ButtonSave").isEnabled(), !edit.isEmpty());
        // Escape closes the window with Rejected from any box, edited or not, and nothing is
        // written.
        QTest::keyClick(dialog.findChild<QWidget*>(escapeFrom), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(SavedLines().size(), 1);
    }
};

QUILLON_QTEST_MAIN(BusinessDialogTest)
#include "BusinessDialogTest.moc"
