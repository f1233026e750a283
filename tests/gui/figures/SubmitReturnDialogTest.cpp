// The submit-return window and its declaration through the real windows, without filing: files
// found, dropped and reloaded, nil returns, the settings kept on closing, and bad input.
#include "gui/figures/SubmitReturnDialog.h"

#include "app/Global.h"
#include "app/Settings.h"
#include "gui/figures/BoxFiguresFrame.h"
#include "gui/figures/LegendBox.h"
#include "gui/figures/SubmitReturnDeclarationDialog.h"
#include "platform/SafeFile.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kReturnXlsx = QStringLiteral(QUILLON_FIXTURES "/figures/return.xlsx");

// A business of its own, selected, with the settings of a return from two sheets.
void SelectBusiness(const QString& agent = {})
{
    ResetProgramState();
    TJSON_Client business;
    business.SearchRef = QStringLiteral("Figures Ltd");
    business.Vrn = QStringLiteral("123456789");
    business.AgentRef = agent;
    business.Address = QStringLiteral("\"Figures Ltd\",\"1 High Street\",\"UserId: 123\"");
    business.Excel1 = QStringLiteral("Summary|B1");
    business.Excel4 = QStringLiteral("VAT Return|B5");
    business.Excel6 = QStringLiteral("VAT Return|B7");
    business.Excel7 = QStringLiteral("VAT Return|B8");
    ClientIO.SetClientIndex(ClientIO.AddClient(business));
}

const TObligationToFile kObligation{QStringLiteral("24A1"), QStringLiteral("2024-01-01"),
                                    QStringLiteral("2024-03-31")};

} // namespace

class SubmitReturnDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { SelectBusiness(); }

    void headingAndStartingState()
    {
        TScriptedPrompts prompts;
        TSubmitReturnDialog dialog(nullptr, kObligation);
        QCOMPARE(dialog.windowTitle(), QStringLiteral(" Submit VAT Return"));
        // 884 x 671, taller only where this system's fonts need it to show every row whole.
        QCOMPARE(dialog.width(), 884);
        QVERIFY(dialog.height() >= 671);
        QCOMPARE(dialog.height(), std::max(671, dialog.sizeHint().height()));
        // The address starts with the name: it is the heading, without the sign-in line.
        QCOMPARE(dialog.ClientLabel->text(), QStringLiteral("Figures Ltd, 1 High Street"));
        QCOMPARE(dialog.VRN->text(), QStringLiteral("VAT Registration Number: 123456789"));
        QCOMPARE(dialog.PeriodFrom->text(), QStringLiteral("01/01/2024"));
        QCOMPARE(dialog.PeriodTo->text(), QStringLiteral("31/03/2024"));
        QCOMPARE(dialog.BoxSheetName[0]->currentText(), QStringLiteral("Summary"));
        QCOMPARE(dialog.BoxCell[3]->text(), QStringLiteral("B5"));
        QVERIFY(!dialog.ButtonSubmit->isEnabled());
        QVERIFY(!dialog.SettingsGroupBox->isEnabled());
        QVERIFY(dialog.FileFind->isDefault());
        QCOMPARE(dialog.UserMessage->text(),
                 QStringLiteral("Leave the Sheet Name and Cell settings blank to apply zero to box 2, 8 and "
                                "9,\nand calculate box 3 and 5."));
        QVERIFY(prompts.prompts.isEmpty());
    }

    void workbookFoundImportsFromItsSettings()
    {
        TScriptedPrompts prompts;
        TSubmitReturnDialog dialog(nullptr, kObligation);
        dialog.ChooseFiguresFile = [](const QString&) { return kReturnXlsx; };
        dialog.FileFind->click();
        QCOMPARE(dialog.FileName->text(), kReturnXlsx);
        QVERIFY(dialog.SettingsGroupBox->isEnabled());
        QCOMPARE(dialog.BoxSheetName[4]->count(), 3); // the workbook's sheets in every list
        QVERIFY(dialog.ButtonSubmit->isEnabled());
        const QStringList shown = {"1,000.00", "0.00",  "1,000.00", "250.00", "750.00",
                                   "5,000",    "1,250", "0",        "0"};
        for (int n = 1; n <= kBoxCount; ++n)
            QCOMPARE(dialog.BoxFiguresFrame->ValueLabel(BoxOfNumber(n))->text(), shown[n - 1]);
        // Boxes 2, 8, 9 assumed zero and 3, 5 calculated: warnings, in the legend.
        QCOMPARE(dialog.InfoPaintBox->LineTexts(),
                 QStringList({"Orange boxes are warnings.",
                              "Place your mouse cursor over a box figure for an explanation."}));
        QCOMPARE(ReadSetting(TSettingKey::ImportDirectory), QFileInfo(kReturnXlsx).absolutePath() + "/");
        QVERIFY(prompts.prompts.isEmpty());

        // The message line follows the box row under the mouse.
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(dialog.BoxFiguresFrame->ValueLabel(bfBox2), &enter);
        QVERIFY(!dialog.BoxFiguresFrame->Figures().BoxHint(bfBox2).isEmpty());
        QCOMPARE(dialog.UserMessage->text(), QString(dialog.BoxFiguresFrame->Figures().BoxHint(bfBox2))
                                                 .replace(QLatin1Char('\r'), QLatin1Char('\n')));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(dialog.BoxFiguresFrame->ValueLabel(bfBox2), &leave);
        QVERIFY(dialog.UserMessage->text().startsWith(QStringLiteral("Leave the Sheet Name")));

        // Duplicate Sheet Names: a sheet typed for box 4 becomes every box's sheet.
        dialog.DuplicateSheetNames->setChecked(true);
        dialog.BoxSheetName[3]->lineEdit()->setText(QStringLiteral("VAT Return"));
        emit dialog.BoxSheetName[3]->lineEdit()->textEdited(QStringLiteral("VAT Return"));
        for (QComboBox* sheet : dialog.BoxSheetName)
            QCOMPARE(sheet->currentText(), QStringLiteral("VAT Return"));
        QCOMPARE(dialog.BoxFiguresFrame->ValueLabel(bfBox1)->text(), QStringLiteral("Figure")); // B1's title
        QVERIFY(!dialog.ButtonSubmit->isEnabled());
    }

    void filesOfOtherKindsAndFilesThatGoAway()
    {
        TScriptedPrompts prompts;
        TSubmitReturnDialog dialog(nullptr, kObligation);
        const QString csv =
            WriteFileIn(TestRoot(), QStringLiteral("figures.csv"), "100\n0\n100\n20\n80\n500\n100\n0\n0\n");
        const QString docx = WriteFileIn(TestRoot(), QStringLiteral("letter.docx"), "not figures");
        QString chosen = csv;
        dialog.ChooseFiguresFile = [&chosen](const QString&) { return chosen; };
        dialog.FileFind->click();
        QVERIFY(dialog.ButtonSubmit->isEnabled());
        QVERIFY(!dialog.SettingsGroupBox->isEnabled());

        // Another kind of file: the invalid-file window, and the old file stays.
        chosen = docx;
        dialog.FileFind->click();
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Invalid File"));
        QCOMPARE(prompts.prompts[0].text,
                 QStringLiteral("Quillon supports files with the xls, xlsm, xlsx and csv extension."));
        QCOMPARE(dialog.FileName->text(), csv);

        // The same file again, changed since: read afresh.
        QVERIFY(
            !WriteFileIn(TestRoot(), QStringLiteral("figures.csv"), "100\n0\n100\n20\n80\n500\nabc\n0\n0\n")
                 .isEmpty());
        chosen = csv.toUpper().replace(TestRoot().toUpper(), TestRoot());
        dialog.FileFind->click();
        QCOMPARE(dialog.BoxFiguresFrame->ValueLabel(bfBox7)->text(), QStringLiteral("abc"));
        QVERIFY(!dialog.ButtonSubmit->isEnabled());

        // Gone between Find and Reload: its error, empty boxes, no Submit.
        QVERIFY(
            !WriteFileIn(TestRoot(), QStringLiteral("figures.csv"), "100\n0\n100\n20\n80\n500\n100\n0\n0\n")
                 .isEmpty());
        dialog.FileImport->click();
        QVERIFY(dialog.ButtonSubmit->isEnabled());
        QFile::remove(csv);
        dialog.FileImport->click();
        QVERIFY(!dialog.ButtonSubmit->isEnabled());
        QCOMPARE(dialog.BoxFiguresFrame->ValueLabel(bfBox1)->text(), QString());

        // A workbook damaged after its sheets were listed: the import's error, Submit disabled.
        const QString book = TestRoot() + QStringLiteral("/damaged.xlsx");
        QFile::remove(book);
        QVERIFY(QFile::copy(kReturnXlsx, book));
        chosen = book;
        dialog.FileFind->click();
        QVERIFY(dialog.ButtonSubmit->isEnabled());
        const int before = static_cast<int>(prompts.prompts.size());
        QVERIFY(!WriteFileIn(TestRoot(), QStringLiteral("damaged.xlsx"), "PK\x03\x04 broken").isEmpty());
        dialog.FileImport->click();
        QVERIFY(!dialog.ButtonSubmit->isEnabled());
        QVERIFY(prompts.prompts.size() > before);
        QCOMPARE(prompts.prompts.last().kind, QStringLiteral("error"));
    }

    void droppedFilesUseOnlyTheFirstAndNeverAFolder()
    {
        TScriptedPrompts prompts;
        TSubmitReturnDialog dialog(nullptr, kObligation);
        dialog.show(); // takes drops once shown
        const QString csv =
            WriteFileIn(TestRoot(), QStringLiteral("drop.csv"), "1\n0\n1\n0\n1\n1\n1\n0\n0\n");
        const QString folder = TestRoot() + QStringLiteral("/folder.csv");
        QDir().mkpath(folder);
        const auto drop = [&dialog](const QList<QUrl>& urls) {
            QMimeData data;
            data.setUrls(urls);
            // As a desktop delivers it: the drag enters, then the files are let go.
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog, &enter);
            QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog, &event);
        };
        drop({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(csv)});
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Invalid File"));
        QCOMPARE(dialog.FileName->text(), QString());
        drop({QUrl::fromLocalFile(csv), QUrl::fromLocalFile(kReturnXlsx)});
        QCOMPARE(dialog.FileName->text(), csv);
        QVERIFY(dialog.ButtonSubmit->isEnabled());
    }

    void nilReturnDisablesTheFileAndUntickingReimports()
    {
        TScriptedPrompts prompts;
        TSubmitReturnDialog dialog(nullptr, kObligation);
        dialog.FileName->setText(kReturnXlsx);
        dialog.NilVATReturn->click();
        QVERIFY(dialog.ButtonSubmit->isEnabled());
        for (QWidget* control :
             {static_cast<QWidget*>(dialog.FileName), static_cast<QWidget*>(dialog.FileFind),
              static_cast<QWidget*>(dialog.FileImport), static_cast<QWidget*>(dialog.SettingsGroupBox)})
            QVERIFY(!control->isEnabled());
        QVERIFY(!dialog.acceptDrops());
        QCOMPARE(dialog.BoxFiguresFrame->ValueLabel(bfBox6)->text(), QStringLiteral("0"));
        dialog.NilVATReturn->click();
        QVERIFY(dialog.SettingsGroupBox->isEnabled());
        QCOMPARE(dialog.BoxFiguresFrame->ValueLabel(bfBox6)->text(), QStringLiteral("5,000"));
    }

    void barNeverTypedAndSettingsKeptOnClosing()
    {
        TScriptedPrompts prompts;
        {
            TSubmitReturnDialog dialog(nullptr, kObligation);
            dialog.FileName->setText(kReturnXlsx);
            dialog.show();
            QTest::keyClicks(dialog.BoxCell[8], QStringLiteral("b|9"));
            QCOMPARE(dialog.BoxCell[8]->text(), QStringLiteral("B9"));
            dialog.BoxSheetName[8]->setEditText(QStringLiteral("VAT Return"));
            dialog.ButtonClose->click();
            QVERIFY(!dialog.isVisible());
        }
        ClientIO.SetClientIndex(ClientIO.ClientIndex());
        QCOMPARE(ClientIO.Client()->Excel9, QStringLiteral("VAT Return|B9"));
        QCOMPARE(ClientIO.Client()->Excel2, QStringLiteral("|"));

        // A business file that cannot be written keeps the window open.
        TSubmitReturnDialog dialog(nullptr, kObligation);
        dialog.show();
        const QString saved = DataFolder;
        DataFolder = DataFolder + QStringLiteral("/gone");
        dialog.ButtonClose->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(prompts.prompts.last().kind, QStringLiteral("error"));
        DataFolder = saved;
        dialog.ButtonClose->click();
        QVERIFY(!dialog.isVisible());
    }

    void declaration_data()
    {
        QTest::addColumn<bool>("warnings");
        QTest::addColumn<bool>("nil");
        QTest::addColumn<bool>("agent");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("declaration");
        const QString calculated =
            QStringLiteral("You have opted for certain box values to be calculated and/or not "
                           "used (set to zero). Please ensure this decision is correct before "
                           "submitting the VAT return.");
        const QString legal = QStringLiteral("When you submit this VAT information you are making a legal "
                                             "declaration that the information is true and complete. A false "
                                             "declaration can result in prosecution.");
        QTest::newRow("no warnings") << false << false << false << QString() << legal;
        QTest::newRow("warnings") << true << false << false << calculated << legal;
        QTest::newRow("nil return, agent")
            << true << true << true
            << QStringLiteral(
                   "All box figures are assumed to be zero because Nil VAT Return is selected (ticked). "
                   "Please ensure this decision is correct before submitting the VAT return.")
            << QStringLiteral(
                   "I confirm that my client has received a copy of the information contained in this "
                   "return and approved the information as being correct and complete to the best of "
                   "their knowledge and belief.");
    }

    void declaration()
    {
        QFETCH(bool, warnings);
        QFETCH(bool, nil);
        QFETCH(bool, agent);
        QFETCH(QString, warning);
        QFETCH(QString, declaration);
        TScriptedPrompts prompts;
        TSubmitReturnDeclarationDialog without(nullptr, false, false, false);
        TSubmitReturnDeclarationDialog dialog(nullptr, warnings, nil, agent);
        QCOMPARE(dialog.windowTitle(), QStringLiteral(" Submission"));
        QCOMPARE(dialog.WarningGroupBox->isVisibleTo(&dialog), warnings);
        if (warnings) {
            QCOMPARE(dialog.WarningLabel->text(), warning);
            QVERIFY(dialog.height() > without.height());
        }
        QCOMPARE(dialog.DeclarationLabel->text(), declaration);
        dialog.show();
        QVERIFY(!dialog.ButtonSubmit->isEnabled());
        QCOMPARE(dialog.PaintBox1->toolTip(), QStringLiteral("Tick the checkbox to enable submission."));
        QCOMPARE(dialog.PaintBox1->geometry(), dialog.ButtonSubmit->geometry());
        // Closing with OK unticked is refused with a word; Cancel always closes.
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Confirm Submission"));
        QCOMPARE(
            prompts.prompts[0].text,
            QStringLiteral("To continue the submission, click the check box to confirm your understanding."));
        dialog.DeclarationCheckBox->click();
        QVERIFY(dialog.ButtonSubmit->isEnabled());
        QVERIFY(!dialog.PaintBox1->isVisible());
        dialog.ButtonSubmit->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }
};

QUILLON_QTEST_MAIN(SubmitReturnDialogTest)
#include "SubmitReturnDialogTest.moc"
