/*
 * Tests the main window against the in-process sandbox: which controls are enabled, the data lock
 * file taken at start-up and released on close, and the removal of temporary save files left
 * behind. It also covers start-up prompts and notices, the year-to date from the server, and the
 * help links. Each slot starts from ResetProgramState in init, then builds a TMainDataModule and a
 * TMainForm on the test session. Start shows the window and lets start-up run, giving how many
 * add-business windows it opened. Outcomes are read back from the lock file, control states and
 * recorded prompts, collected by TScriptedPrompts or by a prompt handler of the test's own.
 */
#include "gui/ui/MainForm.h"

#include "MainWindowStart.h"
#include "SandboxServer.h"
#include "app/Config.h"
#include "app/DataLock.h"
#include "app/Global.h"
#include "app/IniAccess.h"
#include "app/Settings.h"
#include "gui/app/HintDisplay.h"
#include "gui/ui/DataGrid.h"
#include "platform/UserName.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/LocalPort.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"
#include "ui/MainDataModule.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <memory>

class MainFormTest : public QObject
{
    Q_OBJECT

    // Shows the window and lets the posted start-up message run; gives the add-business windows
    // that start-up opened (and that were closed).
    static int Start(TMainForm& form) { return StartMainWindow(form); }

    // Lists the twelve controls that need a chosen business. The start-up test uses them to check
    // that they stay disabled while no business is selected.
    static QList<QWidget*> BusinessDependent(TMainForm& f)
    {
        QList<QWidget*> controls;
        for (const char* name :
             {"ClientAuthority", "ClientModify", "ClientDelete", "VATYearTo", "VATYearReset", "VATYearGet",
              "VATOpenObligationsGrid", "VATFulfilledObligationsGrid", "VATPaymentsGrid",
              "VATLiabilitiesGrid", "VATSubmit", "VATView"})
            controls << &Child<QWidget>(f, name);
        return controls;
    }

private slots:

    void init() { ResetProgramState(); }

    void createdWithEveryControlDisabled()
    {
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        QCOMPARE(form.windowTitle(), QStringLiteral("Quillon"));
        QVERIFY(form.applicationStartup());
        QVERIFY(form.initialised());
        // Children of a disabled widget also report themselves disabled, so checking only the
        // central widget's direct children covers the controls inside them.
        for (QWidget* control : form.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        QVERIFY(!Child<QComboBox>(form, "ClientCombo").isEnabled());
        QVERIFY(!Child<QPushButton>(form, "VATYearGet").isEnabled());
        QVERIFY(form.menuBar()->isEnabled());
        QVERIFY(Child<QAction>(form, "HelpTopics").isEnabled());
        QVERIFY(!Child<QAction>(form, "HelpSignUpMTDVAT").isVisible());
        QCOMPARE(Child<QToolButton>(form, "VATYearReset").text(), QString());
        QCOMPARE(Child<QDateEdit>(form, "VATYearTo").displayFormat(), QStringLiteral(" dd/MM/yyyy"));
        QCOMPARE(Child<QPushButton>(form, "ClientAdd").toolTip(),
                 QStringLiteral("Opens the Add Business window where business details are specified prior to "
                                "adding a business."));
        QCOMPARE(Child<QPushButton>(form, "VATSubmit").toolTip(), QString());
        QCOMPARE(data.LiabilitiesDataSet->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Original Amount"));
        QCOMPARE(data.FulfilledObligationsDataSet->columnCount(), 4);
        QVERIFY(form.minimumSize() == QSize(1000, 600));
        QVERIFY(QFileInfo(TestSession().Paths().DefaultDataFolder).isDir());
        // Before the window is shown, start-up has not run, which is why applicationStartup is
        // still true above and no lock file exists yet.
        QVERIFY2(!QFileInfo::exists(DataLockFile(TestSession().DataFolder())),
                 "no lock before the window is shown");
    }

    void submitAndViewStopShortOfTheGridsScrollBar()
    {
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        // The scroll bar's width is taken from the current style. Each button must end that many
        // pixels short of its grid's right edge; with a 16-pixel bar, a grid ending at x = 500
        // needs a button ending at x = 484.
        const int scrollBar = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &form);
        QVERIFY(scrollBar > 0);
        const std::pair<QTableView*, QPushButton*> pairs[] = {
            {&Child<QTableView>(form, "VATOpenObligationsGrid"), &Child<QPushButton>(form, "VATSubmit")},
            {&Child<QTableView>(form, "VATFulfilledObligationsGrid"), &Child<QPushButton>(form, "VATView")}};
        for (const auto& [grid, button] : pairs) {
            QCOMPARE(button->parentWidget(), grid->parentWidget());
            QCOMPARE(grid->geometry().right() - button->geometry().right(), scrollBar);
        }
    }

    void sandboxTitle()
    {
        // The switch is set before the form is built because the title is checked straight after
        // construction, with no show. It is cleared again at the end.
        TestSession().SetCommandLine({QStringLiteral("/SANDBOX")});
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        QCOMPARE(form.windowTitle(), QStringLiteral("Quillon (sandbox)"));
        TestSession().SetCommandLine({});
    }

    void startupTakesTheLockAndEnablesAllButTheBusinessControls()
    {
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        // A false flag shows that start-up has already run. The lock file holds the Windows user
        // name in UTF-8.
        QVERIFY(!form.applicationStartup());
        QCOMPARE(ReadAll(DataLockFile(TestSession().DataFolder()), "<unreadable>"),
                 GetWindowsUserName().toUtf8());
        QVERIFY(Child<QComboBox>(form, "ClientCombo").isEnabled());
        QVERIFY(Child<QPushButton>(form, "ClientAdd").isEnabled());
        for (QWidget* control : BusinessDependent(form))
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        QVERIFY(prompts.prompts.isEmpty());

        // Minimised and restored: the start-up does not run again.
        QFile::remove(DataLockFile(TestSession().DataFolder()));
        // The lock is removed by hand before the window is hidden and shown again. Its absence
        // afterwards shows that start-up did not run a second time.
        form.hide();
        Start(form);
        QVERIFY(!QFileInfo::exists(DataLockFile(TestSession().DataFolder())));

        QVERIFY(form.close());
        QVERIFY(!QFileInfo::exists(DataLockFile(TestSession().DataFolder())));
        TIniOutput client;
        // KeyExists only reports whether the Client key is present in the app ini. False means
        // close did not write a selection, because none was made.
        IniAccess(TestSession().Paths().AppIniFile, IniSection, SettingName(TSettingKey::Client), QString(),
                  true, TIniKind::KeyExists, client, false);
        QVERIFY(!client.boolean); // nothing selected, nothing written
    }

    void startupRemovesWhatInterruptedSavesLeftOfItsOwnFiles()
    {
        // The data in a folder of its own, apart from the settings file's.
        const QString data = TestSession().Paths().DefaultDataFolder + QStringLiteral("-elsewhere");
        QVERIFY(QDir().mkpath(data));
        TestSession().Settings().WriteSetting(TSettingKey::Data, data);
        const struct
        {
            QString folder;
            const char* name;
            bool removed;
        } files[] = {
            {data, "Agents.dat.AbCdEf", true},
            {data, "Clients.dat.qWeRtY", true},
            {data, "Lock.dat.ZZZZZZ", true},
            {TestSession().Paths().DefaultDataFolder, "App.ini.AbCdEf", true},
            {data, "Agents.dat.AbCdE", false},
            {data, "Agents.dat.AbCdEfG", false},
            {data, "Agents.dat.AbC1Ef", false},
            {data, "Agents.dat", false},
            {data, "Other.dat.AbCdEf", false},
            {data, "App.ini.AbCdEf", false},
            {TestSession().Paths().DefaultDataFolder, "Agents.dat.AbCdEf", false},
        };
        for (const auto& f : files)
            QVERIFY(WriteAll(f.folder + QLatin1Char('/') + QLatin1String(f.name), "{}"));
        // A folder with a matching name must survive, so only files are removed.
        QVERIFY(QDir().mkpath(data + QStringLiteral("/Clients.dat.Folder")));

        TScriptedPrompts prompts;
        TMainDataModule dataModule;
        TMainForm form(TestSession(), &dataModule);
        Start(form);
        QVERIFY(QFileInfo::exists(DataLockFile(TestSession().DataFolder())));
        for (const auto& f : files)
            QVERIFY2(QFileInfo::exists(f.folder + QLatin1Char('/') + QLatin1String(f.name)) != f.removed,
                     f.name);
        QVERIFY(QFileInfo(data + QStringLiteral("/Clients.dat.Folder")).isDir());
        QVERIFY(form.close());
    }

    // A start-up notice comes after the business list is filled, so it never sits over an empty
    // main window.
    void theBusinessListIsFilledBeforeTheNotice()
    {
        // Two live businesses are added and the vendor notice is set before the window is created.
        // The saved vendor settings are restored after Start so the notice does not carry into
        // later slots.
        TestSession().Store().LoadData();
        for (const char* name : {"Alpha Ltd", "Beta Ltd"}) {
            TJSON_Client business;
            business.SearchRef = QString::fromLatin1(name);
            TestSession().Store().AddClient(business);
        }
        sandbox::TVendorSettings vendor = TestSandboxService().Vendor();
        const sandbox::TVendorSettings saved = vendor;
        vendor.notification = "Service window tonight";
        TestSandboxService().SetVendor(vendor);

        // Records how many businesses the list held when each prompt came.
        struct TListWatcher final : TPromptHandler
        {
            QComboBox* list = nullptr;
            QList<QPair<QString, int>> seen;
            // Records each prompt's text together with the list's count at that moment, or -1
            // before the list is known. It answers with the default button so start-up carries on.
            int prompt(const TPromptRequest& request) override
            {
                seen.append({request.text, list ? list->count() : -1});
                return request.defaultButton;
            }
            void openUrl(const QString&) override {}
        } watcher;
        // The handler is installed before the form is built so that it also sees prompts raised
        // during creation. It is removed straight after start-up.
        SetPromptHandler(&watcher);
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        watcher.list = &Child<QComboBox>(form, "ClientCombo");
        Start(form);
        SetPromptHandler(nullptr);
        TestSandboxService().SetVendor(saved);
        // Exactly one prompt is expected, the notice, and the list already held both businesses
        // when it came.
        QCOMPARE(watcher.seen, (QList<QPair<QString, int>>{{QStringLiteral("Service window tonight"), 2}}));
        QVERIFY(form.close());
    }

    void anEmptyStoreStartsWithAddingABusiness()
    {
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        // With no businesses stored, start-up opens one add-business window, and it is closed.
        QCOMPARE(Start(form), 1);
        // What a new user sees behind it: what to do first.
        QCOMPARE(
            static_cast<TDataGrid*>(&Child<QTableView>(form, "VATOpenObligationsGrid"))->ShownEmptyText(),
            QStringLiteral("No business yet: press Add to enter the first one."));
        QVERIFY(form.close());
    }

    // A store whose only business is deleted is not empty: nothing opens, the list is empty.
    void aStoreOfDeletedBusinessesOpensNothing()
    {
        TScriptedPrompts prompts;
        TestSession().Store().LoadData();
        TJSON_Client business;
        business.SearchRef = QStringLiteral("Gone Ltd");
        business.Deleted = true;
        TestSession().Store().AddClient(business);
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        // With only a deleted business, start-up opens no add-business window and raises no
        // prompt.
        QCOMPARE(Start(form), 0);
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").count(), 0);
        QVERIFY(prompts.prompts.isEmpty());
    }

    void closeReleasesTheLock()
    {
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        QVERIFY(QFileInfo::exists(DataLockFile(TestSession().DataFolder())));
        QVERIFY(form.close());
        QVERIFY(!QFileInfo::exists(DataLockFile(TestSession().DataFolder())));
        QVERIFY(prompts.prompts.isEmpty());
    }

    void foreignLockEndsTheStartUp()
    {
        TScriptedPrompts prompts;
        // The lock names another user, so start-up stops at the lock check. One "lockedData"
        // prompt quotes that name, the business list stays disabled, and the lock file's contents
        // are unchanged.
        QVERIFY(WriteAll(DataLockFile(TestSession().DataFolder()), "someone.else"));
        // Another user's save may be under way: its temporary file is left alone.
        const QString theirs = TestSession().DataFolder() + QStringLiteral("/Agents.dat.AbCdEf");
        QVERIFY(WriteAll(theirs, "{}"));
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        QVERIFY(QFileInfo::exists(theirs));
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].kind, QStringLiteral("lockedData"));
        QCOMPARE(prompts.prompts[0].text,
                 QStringLiteral("The Quillon data is locked and in use by \"someone.else\"."));
        QVERIFY(!Child<QComboBox>(form, "ClientCombo").isEnabled());
        QCOMPARE(ReadAll(DataLockFile(TestSession().DataFolder()), "<unreadable>"),
                 QByteArray("someone.else"));
    }

    void lockFileThatCannotBeCreated()
    {
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        // The data folder is changed after the form is built, to a path that does not exist.
        // Creating the lock then fails, and the prompt's text starts with the failure message
        // followed by "\r".
        TestSession().SetDataFolder(TestSession().DataFolder() +
                                    QStringLiteral("/gone")); // a folder removed after creation
        Start(form);
        QCOMPARE(prompts.prompts.size(), 1);
        QVERIFY(prompts.prompts[0].text.startsWith(QStringLiteral("Unable to create the data lock file.\r")));
        QVERIFY(!Child<QComboBox>(form, "ClientCombo").isEnabled());
    }

    void showHintsFollowsTheMenu()
    {
        TScriptedPrompts prompts;
        // Hints are turned off before creation, so the menu item starts unchecked. Triggering it
        // turns hints on in the window and writes true to the settings.
        TestSession().Settings().WriteBoolSetting(TSettingKey::ShowHints, false);
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        QVERIFY(!Child<QAction>(form, "HelpShowHints").isChecked());
        QVERIFY(!ShowsHints(&form));
        Child<QAction>(form, "HelpShowHints").trigger();
        QVERIFY(Child<QAction>(form, "HelpShowHints").isChecked());
        QVERIFY(ShowsHints(&form));
        QVERIFY(TestSession().Settings().ReadBoolSetting(TSettingKey::ShowHints));
    }

    void yearToIsTheServerDate()
    {
        TScriptedPrompts prompts;
        sandbox::TVendorSettings vendor = TestSandboxService().Vendor();
        // The server date uses day-month-year order, so "05-04-2027" is read as 5 April 2027. It
        // is cleared right after the form is built, because the date is taken at creation.
        vendor.serverDate = "05-04-2027";
        TestSandboxService().SetVendor(vendor);
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        vendor.serverDate.clear();
        TestSandboxService().SetVendor(vendor);
        QCOMPARE(Child<QDateEdit>(form, "VATYearTo").date(), QDate(2027, 4, 5));
        QVERIFY(prompts.prompts.isEmpty());
    }

    void startupWithoutAnyConnection()
    {
        // A port on 127.0.0.1 that refuses connections stands for a machine without a network.
        auto refusing = std::make_unique<TLocalPort>(false);
        const QString config = TestRoot() + QStringLiteral("/NoServer.conf");
        // The config points the vendor site at the refusing port, so every request to the site
        // fails to connect.
        QVERIFY(WriteAll(
            config, QStringLiteral("[Vendor]\nSiteUrl=https://127.0.0.1:%1\n").arg(refusing->port).toUtf8()));
        UseConfig(config);

        TScriptedPrompts prompts;
        TestSession().Settings().WriteBoolSetting(TSettingKey::ShowHints, false);
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        // The failed server-date request during creation is the only prompt so far. The hint
        // setting written as false has not been applied yet.
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].kind, QStringLiteral("error")); // the failed server-date request
        QVERIFY(ShowsHints(&form)); // creation stopped before "ShowHints" was read
        Start(form);
        // The refusing port is released only after Start, so start-up's own request also fails.
        // That failure brings the second prompt, a Connection Error, yet the lock is still taken
        // and the business list is enabled.
        refusing.reset();
        QCOMPARE(prompts.prompts.size(), 2);
        QCOMPARE(prompts.prompts[1].caption, QStringLiteral(" Connection Error"));
        QVERIFY(QFileInfo::exists(DataLockFile(TestSession().DataFolder()))); // the start-up went on
        QVERIFY(Child<QComboBox>(form, "ClientCombo").isEnabled());
    }

    void helpPagesOpenOnTheVendorSite()
    {
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Child<QAction>(form, "HelpTopics").trigger();
        Child<QAction>(form, "HelpKnowledgeBase").trigger();
        // Help pages are not shown in the window: their addresses are passed to the prompt
        // handler's openUrl and recorded in `opened`. Only the path ends are checked, since the
        // site address comes from the configuration.
        QCOMPARE(prompts.opened.size(), 2);
        QVERIFY(prompts.opened[0].endsWith(QStringLiteral("/help/index3")));
        QVERIFY(prompts.opened[1].endsWith(QStringLiteral("/support/knowledgebase")));
    }
};

QUILLON_QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
