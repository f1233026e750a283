// The submitted-return view against the in-process sandbox: a return is filed, then viewed with
// its receipt kept locally, kept only in the vendor's archive, or nowhere.
#include "figures/ViewReturnDialog.h"

#include "SandboxServer.h"
#include "app/Global.h"
#include "app/Settings.h"
#include "figures/BoxFiguresFrame.h"
#include "figures/SubmitReturnFlow.h"
#include "hmrc/Retrieval.h"
#include "records/ClientIO.h"
#include "support/QtTestMain.h"
#include "support/SandboxText.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "vendor/WWWQuillon.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

namespace {

enum class TReceiptPlace { Local, Archive, Nowhere };

// One word of a PDF page with its box in millimetres.
struct TPdfWord
{
    QString text;
    QRectF mm;
};

// The words of a PDF as pdftotext places them (ligatures such as "ff" taken apart), and the number
// of pages.
QList<TPdfWord> PdfWords(const QString& pdf, int& pages)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    process.waitForFinished();
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    pages = static_cast<int>(html.count(QStringLiteral("<page ")));
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<TPdfWord> words;
    constexpr double kMmPerPoint = 25.4 / 72.0;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QPointF topLeft(m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint);
        const QPointF bottomRight(m.captured(3).toDouble() * kMmPerPoint,
                                  m.captured(4).toDouble() * kMmPerPoint);
        words.append({m.captured(5)
                          .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                          .normalized(QString::NormalizationForm_KC),
                      QRectF(topLeft, bottomRight)});
    }
    return words;
}

// The last word with the text (values are printed after the design).
TPdfWord FindWord(const QList<TPdfWord>& words, const QString& text)
{
    for (auto it = words.crbegin(); it != words.crend(); ++it) {
        if (it->text == text)
            return *it;
    }
    return {};
}

} // namespace

class ViewReturnDialogTest : public QObject
{
    Q_OBJECT

    std::string vrn;
    TObligationToFile filed;

    // A business with authority and a vendor account, with one return filed for its first open period.
    void FileOneReturn()
    {
        FreshDataFolder();
        ClientIO.LoadData();
        vrn = NewVrn();
        TJSON_Client business;
        business.SearchRef = QStringLiteral("Viewing & Co");
        business.Vrn = Q(vrn);
        ClientIO.SetClientIndex(ClientIO.AddClient(business));
        const sandbox::TTokenPair tokens = TestSandboxService().IssueTokens({vrn});
        ClientIO.UpdateTokens(Q(tokens.accessToken), Q(tokens.refreshToken));
        WriteSetting(TSettingKey::Email, Q(TestSandbox().AccountEmail()));
        WriteSetting(TSettingKey::Password, Sha256Hex(Q(TestSandbox().AccountPassword())));

        const QDate today = TestSandboxService().Today();
        QString correlationId;
        QString content;
        int status = 0;
        bool notAuthorised = false;
        QVERIFY(RestrictedRetrieve(TVATRequestKind::vrkOpenObligations, Q(vrn), Q(tokens.accessToken),
                                   today.addYears(-1), today, Q(tokens.refreshToken), correlationId, content,
                                   status, true, notAuthorised));
        const QJsonObject first = QJsonDocument::fromJson(content.toUtf8())
                                      .object()
                                      .value(QStringLiteral("obligations"))
                                      .toArray()
                                      .first()
                                      .toObject();
        filed = {first.value(QStringLiteral("periodKey")).toString(),
                 first.value(QStringLiteral("start")).toString(),
                 first.value(QStringLiteral("end")).toString()};
        QVERIFY(!filed.periodKey.isEmpty());
        TScriptedPrompts prompts;
        QVERIFY(FileReturn(filed,
                           {QStringLiteral("1234.50"), QStringLiteral("0.00"), QStringLiteral("1234.50"),
                            QStringLiteral("2000.00"), QStringLiteral("765.50"), QStringLiteral("12345"),
                            QStringLiteral("7000"), QStringLiteral("0"), QStringLiteral("0")},
                           QStringLiteral("a"), QStringLiteral("b"), nullptr));
    }

private slots:
    void initTestCase()
    {
        UseTestSandbox();
        SetCommandLine({});
    }

    void init()
    {
        TestSandboxService().ClearOverrides();
        FileOneReturn();
    }

    void viewsFiguresAndReceipt_data()
    {
        QTest::addColumn<int>("place");
        QTest::newRow("kept locally") << int(TReceiptPlace::Local);
        QTest::newRow("only in the archive") << int(TReceiptPlace::Archive);
        QTest::newRow("nowhere") << int(TReceiptPlace::Nowhere);
    }

    void viewsFiguresAndReceipt()
    {
        QFETCH(int, place);
        const TJSON_ClientSubmissionReceipt stored = ClientIO.Client()->SubmissionReceipts.first();
        if (place != int(TReceiptPlace::Local)) {
            ClientIO.Client()->SubmissionReceipts.clear();
            ClientIO.WriteBackClient();
        }
        if (place == int(TReceiptPlace::Nowhere))
            WriteSetting(TSettingKey::Email, QString()); // no account: the archive is not asked

        TScriptedPrompts prompts;
        TViewReturnDialog dialog(nullptr, filed.periodKey, filed.start, filed.end);
        QVERIFY(!dialog.ButtonCopy->isEnabled());
        dialog.show();
        QVERIFY(QTest::qWaitFor([&] { return dialog.ButtonCopy->isEnabled(); }));

        const QStringList shown = {"1,234.50", "0.00",  "1,234.50", "2,000.00", "765.50",
                                   "12,345",   "7,000", "0",        "0"};
        for (int i = 0; i < kBoxCount; ++i)
            QCOMPARE(dialog.BoxFiguresFrame->ValueLabel(static_cast<TBoxFiguresFrame_Box>(i))->text(),
                     shown[i]);
        QCOMPARE(dialog.BoxFiguresFrame->PayReclaimLabel()->text().trimmed(), QStringLiteral("Reclaim"));
        QCOMPARE(dialog.VRN->text(), QStringLiteral("VAT Registration Number: ") + Q(vrn));

        const bool found = place != int(TReceiptPlace::Nowhere);
        QCOMPARE(dialog.ReceiptIDValue->text(), found ? stored.ReceiptID : QString());
        QCOMPARE(dialog.FormBundleNumberValue->text(), found ? stored.FormBundleNumber : QString());
        QCOMPARE(dialog.ProcessingDateValue->text(), found ? stored.ProcessingDate : QString());
        QCOMPARE(dialog.ChargeRefNumberValue->text(), found ? stored.ChargeRefNumber : QString());
        QCOMPARE(prompts.prompts.size(), found ? 0 : 1);
        if (!found) {
            QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Submission Receipt Not Found"));
            QCOMPARE(prompts.prompts[0].text, QStringLiteral("The submission receipt could not be found."));
            QCOMPARE(prompts.prompts[0].buttons, (QStringList{"Ok", "Learn More"}));
            QVERIFY(prompts.prompts[0]
                        .data.value(QStringLiteral("learnMore"))
                        .toString()
                        .endsWith(QStringLiteral("/support/knowledgebase-article?id=91")));
        }

        dialog.ButtonCopy->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, BuildReturnText(dialog.Viewed()));
        QVERIFY(copied.contains(QStringLiteral("\r\nBox 5: 765.50 (Reclaim)\r\n")));
        QVERIFY(copied.contains(QStringLiteral("Receipt-ID: ") + (found ? stored.ReceiptID : QString()) +
                                QStringLiteral("\r\n")));
        dialog.ButtonEmail->click();
        QCOMPARE(prompts.opened, QStringList{BuildReturnMailAddress(dialog.Viewed())});
    }

    void printsOnePage_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::newRow("without an agent") << QString();
        QTest::newRow("with an agent") << QStringLiteral("AGENTREF");
    }

    // Values where the page design expects them: texts from 65 mm, figures ending at 197 mm.
    void printsOnePage()
    {
        QFETCH(QString, agent);
        const QString pdf = TestRoot() + QStringLiteral("/view-return.pdf");
        QFile::remove(pdf);

        TScriptedPrompts prompts;
        TViewReturnDialog dialog(nullptr, filed.periodKey, filed.start, filed.end);
        dialog.ChoosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        dialog.show();
        QVERIFY(QTest::qWaitFor([&] { return dialog.ButtonPrint->isEnabled(); }));
        // The agent only now: its authority is not what this test is about.
        ClientIO.Client()->AgentRef = agent;
        dialog.ButtonPrint->click();

        int pages = 0;
        // A copy of the page for a person to look at, when asked for one.
        const QString pictures = qEnvironmentVariable("QUILLON_SCREENSHOT_DIR");
        if (!pictures.isEmpty())
            QFile::copy(pdf, pictures + QStringLiteral("/view-return-%1.pdf").arg(QTest::currentDataTag()));
        const QList<TPdfWord> words = PdfWords(pdf, pages);
        QCOMPARE(pages, 1);
        const auto near = [](double actual, double expected) { return std::abs(actual - expected) < 1.5; };

        const TPdfWord vrnWord = FindWord(words, Q(vrn));
        QVERIFY2(near(vrnWord.mm.left(), 65.0), qPrintable(QString::number(vrnWord.mm.left())));
        QVERIFY2(near(vrnWord.mm.top(), 32.0 - 1.1), qPrintable(QString::number(vrnWord.mm.top())));
        const TPdfWord agentWord = FindWord(words, QStringLiteral("AGENTREF"));
        QCOMPARE(agentWord.text.isEmpty(), agent.isEmpty());
        if (!agent.isEmpty())
            QVERIFY(near(agentWord.mm.top(), vrnWord.mm.top()));

        // The receipt ID's line may come out of pdftotext as several words: read the whole line.
        QList<TPdfWord> line;
        std::copy_if(words.cbegin(), words.cend(), std::back_inserter(line), [&](const TPdfWord& word) {
            return near(word.mm.top(), 204.0 - 1.1) && word.mm.left() > 60.0;
        });
        std::sort(line.begin(), line.end(),
                  [](const TPdfWord& a, const TPdfWord& b) { return a.mm.left() < b.mm.left(); });
        QVERIFY(!line.isEmpty());
        QVERIFY(near(line.first().mm.left(), 65.0));
        QString receiptId;
        for (const TPdfWord& word : line)
            receiptId += word.text;
        QCOMPARE(receiptId, ClientIO.Client()->SubmissionReceipts.first().ReceiptID);

        const QStringList shown = {"1,234.50", "0.00", "1,234.50", "2,000.00", "765.50", "12,345", "7,000"};
        for (int i = 0; i < shown.size(); ++i) {
            const double rowTop = 62.0 + 14.0 * i;
            const bool placed = std::any_of(words.cbegin(), words.cend(), [&](const TPdfWord& word) {
                return word.text == shown[i] && near(word.mm.right(), 197.0) && word.mm.top() > rowTop &&
                       word.mm.bottom() < rowTop + 10.0;
            });
            QVERIFY2(placed, qPrintable(shown[i]));
        }
        const TPdfWord reclaim = FindWord(words, QStringLiteral("Reclaim"));
        QVERIFY(reclaim.mm.right() < 159.0 && reclaim.mm.left() > 119.0);
        QVERIFY(reclaim.mm.top() > 118.0 && reclaim.mm.bottom() < 128.0);
    }

    // HMRC cannot be reached for the figures: they stay blank, the outputs stay off, the receipt shows.
    void receiptWithoutFigures()
    {
        sandbox::TSandboxOverride unavailable;
        unavailable.method = "GET";
        unavailable.pathRegex = "/returns/";
        unavailable.status = 503;
        unavailable.body = "{}";
        TestSandboxService().AddOverride(unavailable);
        TScriptedPrompts prompts;
        TViewReturnDialog dialog(nullptr, filed.periodKey, filed.start, filed.end);
        dialog.show();
        QVERIFY(QTest::qWaitFor([&] { return !dialog.ReceiptIDValue->text().isEmpty(); }));
        QCOMPARE(dialog.ReceiptIDValue->text(), ClientIO.Client()->SubmissionReceipts.first().ReceiptID);
        QCOMPARE(dialog.BoxFiguresFrame->ValueLabel(bfBox1)->text(), QString());
        QVERIFY(!dialog.ButtonCopy->isEnabled());
        QVERIFY(!dialog.ButtonEmail->isEnabled());
        QVERIFY(!dialog.ButtonPrint->isEnabled());
    }
};

QUILLON_QTEST_MAIN(ViewReturnDialogTest)
#include "ViewReturnDialogTest.moc"
