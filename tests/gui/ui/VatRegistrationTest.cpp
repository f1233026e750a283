// HMRC's registration facts, learnt by Get against the in-process sandbox, in the business window
// and the submit window's heading; the first-year flat rate discount's end in the message line.
#include "MainWindowStart.h"
#include "SandboxService.h"
#include "app/Settings.h"
#include "figures/SubmitReturnFlow.h"
#include "gui/figures/SubmitReturnDialog.h"
#include "gui/ui/BusinessDialog.h"
#include "gui/ui/MainForm.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"
#include "ui/MainDataModule.h"

#include <QLabel>

// Checks the registration facts that Get learns from the sandbox, and how the business and submit
// windows show them.
class VatRegistrationTest : public QObject
{
    Q_OBJECT

    std::string vrn;
    // The obligation passed to every submit window in this test, for the quarter from 2026-04-01
    // to 2026-06-30.
    const TObligationToFile obligation{QStringLiteral("26B2"), QStringLiteral("2026-04-01"),
                                       QStringLiteral("2026-06-30")};

private slots:
    // Each slot gets a freshly authorised business, made the current client so the main window
    // restores it on start.
    void init()
    {
        ResetProgramState();
        vrn = AddAuthorisedBusiness(QStringLiteral("Flat Rate Ltd"));
        TestSession().Settings().WriteSetting(TSettingKey::Client, QStringLiteral("Flat Rate Ltd"));
    }

    void getLearnsTheFactsTheWindowsShow()
    {
        TScriptedPrompts prompts;
        {
            // The form and its data module are destroyed at the end of the block; the learnt
            // registrations stay in the session.
            TMainDataModule data;
            TMainForm form(TestSession(), &data);
            StartMainWindow(form); // restores the business and runs Get
        }
        QVERIFY(prompts.prompts.isEmpty());
        const QString vatNumber = QString::fromStdString(vrn);
        QVERIFY(TestSession().Registrations().contains(vatNumber));

        TBusinessDialog business(TestSession(), nullptr, false);
        // The business window separates the two facts with a newline, and the submit window below
        // joins them with "; ". Dates are shown as day/month/year.
        QCOMPARE(Child<QLabel>(business, "RegistrationLabel").text(),
                 QStringLiteral("Registered for VAT from 01/01/2001\n"
                                "Flat Rate Scheme: 001 Accountancy or book-keeping, from 01/01/2001"));
        QVERIFY(!Child<QLabel>(business, "RegistrationLabel").isHidden());

        TSubmitReturnDialog submit(TestSession(), nullptr, obligation);
        QCOMPARE(Child<QLabel>(submit, "RegistrationLabel").text(),
                 QStringLiteral("Registered for VAT from 01/01/2001; "
                                "Flat Rate Scheme: 001 Accountancy or book-keeping, from 01/01/2001"));
        // Registered in 2001: no discount ends in 2026.
        QCOMPARE(Child<QLabel>(submit, "UserMessage").text(), SubmitDefaultMessage().replace('\r', '\n'));
    }

    void aBusinessNotInTheSchemeShowsItsDateOnly()
    {
        // Sets a scenario for this business's VRN in which it is not in the flat rate scheme, so
        // only the registration date is shown.
        QVERIFY(TestSandboxService().SetScenario(vrn, "information", "NO_FLATRATESCHEME"));
        TScriptedPrompts prompts;
        {
            TMainDataModule data;
            TMainForm form(TestSession(), &data);
            StartMainWindow(form);
        }
        TBusinessDialog business(TestSession(), nullptr, false);
        QCOMPARE(Child<QLabel>(business, "RegistrationLabel").text(),
                 QStringLiteral("Registered for VAT from 01/01/2001"));
        // The add window has nothing to show.
        TBusinessDialog adding(TestSession(), nullptr, true);
        QVERIFY(Child<QLabel>(adding, "RegistrationLabel").isHidden());
    }

    void theDiscountsEndIsSaidInTheMessageLine()
    {
        // A registration put straight into the session with no Get, with dates of 2025-05-15.
        TestSession().Registrations().insert(
            QString::fromStdString(vrn),
            {QStringLiteral("2025-05-15"), true, QStringLiteral("026"), QStringLiteral("2025-05-15")});
        TScriptedPrompts prompts;
        TSubmitReturnDialog submit(TestSession(), nullptr, obligation);
        const QString message = Child<QLabel>(submit, "UserMessage").text();
        // From a date of 15/05/2025, the message must begin by naming 14/05/2026, one year on less
        // a day, and end with the default message.
        QVERIFY2(message.startsWith(QStringLiteral("The first-year flat rate discount ends on 14/05/2026")),
                 qPrintable(message));
        QVERIFY(message.endsWith(SubmitDefaultMessage().replace('\r', '\n')));
    }
};

QUILLON_QTEST_MAIN(VatRegistrationTest)
#include "VatRegistrationTest.moc"
