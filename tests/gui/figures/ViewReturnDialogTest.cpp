// The submitted-return view against the in-process sandbox: a return is filed, then viewed with
// its receipt kept locally, kept only in the vendor's archive, or nowhere.
#include "gui/figures/ViewReturnDialog.h"

#include "SandboxServer.h"
#include "app/Global.h"
#include "app/Settings.h"
#include "figures/ReturnPageLayout.h"
#include "figures/SubmitReturnFlow.h"
#include "gui/figures/BoxFiguresFrame.h"
#include "hmrc/Retrieval.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/SandboxText.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"
#include "text/CommaText.h"
#include "vendor/WWWQuillon.h"

#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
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

// Shows the window with its printer writing to `pdf` (removed first); true once the figures are
// in and Print can be pressed.
bool ShownForPrinting(TViewReturnDialog& dialog, const QString& pdf)
{
    QFile::remove(pdf);
    dialog.ChoosePrinter = [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    dialog.show();
    return QTest::qWaitFor([&] { return Child<QPushButton>(dialog, "ButtonPrint").isEnabled(); });
}

// The words of one printed line, left to right, with the box around them.
struct TPdfLine
{
    QString text;
    QRectF mm;
};

// Words with the same top edge that follow each other closely form a line.
QList<TPdfLine> PdfLines(QList<TPdfWord> words)
{
    std::sort(words.begin(), words.end(), [](const TPdfWord& a, const TPdfWord& b) {
        return std::abs(a.mm.top() - b.mm.top()) > 0.2 ? a.mm.top() < b.mm.top() : a.mm.left() < b.mm.left();
    });
    QList<TPdfLine> lines;
    for (const TPdfWord& word : words) {
        if (!lines.isEmpty() && std::abs(lines.last().mm.top() - word.mm.top()) <= 0.2 &&
            word.mm.left() - lines.last().mm.right() < 3.0) {
            lines.last().text += QLatin1Char(' ') + word.text;
            lines.last().mm |= word.mm;
        } else {
            lines.append({word.text, word.mm});
        }
    }
    return lines;
}

// Where pdftotext puts the top of a word whose line of text starts at a given height. Qt places a
// line's top one font ascent above the baseline; pdftotext uses the ascent the PDF's font
// descriptor gives, which is smaller for Calibri and Carlito.
class TTextPlacing
{
public:
    explicit TTextPlacing(const QString& pdf)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QFont font;
        font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
        font.setPointSize(11);
        const QFontMetricsF metrics(font, &printer);
        const double mmPerPixel = 25.4 / printer.resolution();
        FLineHeight = metrics.height() * mmPerPixel;
        FSpaceWidth = metrics.horizontalAdvance(QLatin1Char(' ')) * mmPerPixel;
        static const QRegularExpression ascent(QStringLiteral(R"(/Ascent (\d+))"));
        const double descriptorAscent =
            ascent.match(QString::fromLatin1(ReadAll(pdf))).captured(1).toDouble() / 1000.0 * 11.0 * 25.4 /
            72.0;
        FShift = metrics.ascent() * mmPerPixel - descriptorAscent;
    }

    double WordTop(double lineTop) const { return lineTop + FShift; }
    double CentredLineTop(double centre) const { return centre - FLineHeight / 2.0; }
    double SpaceWidth() const { return FSpaceWidth; }

private:
    double FLineHeight = 0;
    double FSpaceWidth = 0;
    double FShift = 0;
};

} // namespace

class ViewReturnDialogTest : public QObject
{
    Q_OBJECT

    std::string vrn;
    TObligationToFile filed;

    // A business with authority and a vendor account, with one return filed for its first open period.
    void FileOneReturn()
    {
        vrn = AddAuthorisedBusiness(QStringLiteral("Viewing & Co"));
        UseSandboxAccount();

        const QDate today = TestSandboxService().Today();
        const TOutcome<TRetrievedList> open = RestrictedRetrieve(
            TestSession(), TVATRequestKind::vrkOpenObligations, Q(vrn),
            TestSession().Store().GetToken(TClientIO_Token::ciotAccess), today.addYears(-1), today,
            TestSession().Store().GetToken(TClientIO_Token::ciotRefresh));
        QVERIFY(open);
        const QJsonObject first = QJsonDocument::fromJson(open->content.toUtf8())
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
        QVERIFY(FileReturn(TestSession(), filed,
                           {QStringLiteral("1234.50"), QStringLiteral("0.00"), QStringLiteral("1234.50"),
                            QStringLiteral("2000.00"), QStringLiteral("765.50"), QStringLiteral("12345"),
                            QStringLiteral("7000"), QStringLiteral("0"), QStringLiteral("0")},
                           QStringLiteral("a"), QStringLiteral("b")));
    }

private slots:
    void init()
    {
        ResetProgramState();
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
        const TJSON_ClientSubmissionReceipt stored =
            TestSession().Store().Client()->SubmissionReceipts.first();
        if (place != int(TReceiptPlace::Local)) {
            TestSession().Store().Client()->SubmissionReceipts.clear();
            TestSession().Store().WriteBackClient();
        }
        if (place == int(TReceiptPlace::Nowhere))
            TestSession().Settings().WriteSetting(TSettingKey::Email,
                                                  QString()); // no account: the archive is not asked
        // The address as "Create" leaves it: an empty line before the sign-in details.
        TestSession().Store().Client()->Address =
            ToCommaText({"39 Station Road", "Aberdeen", "TS1 1PA", "", "UserId: 1", "Password: 2"});
        TestSession().Store().WriteBackClient();
        const QString heading = QStringLiteral("Viewing & Co | 39 Station Road, Aberdeen, TS1 1PA");

        TScriptedPrompts prompts;
        TViewReturnDialog dialog(TestSession(), nullptr, filed.periodKey, filed.start, filed.end);
        QCOMPARE(Child<QLabel>(dialog, "ClientLabel").text(), heading);
        QVERIFY(!Child<QPushButton>(dialog, "ButtonCopy").isEnabled());
        dialog.show();
        QVERIFY(QTest::qWaitFor([&] { return Child<QPushButton>(dialog, "ButtonCopy").isEnabled(); }));

        const QStringList shown = {"1,234.50", "0.00",  "1,234.50", "2,000.00", "765.50",
                                   "12,345",   "7,000", "0",        "0"};
        for (int i = 0; i < kBoxCount; ++i)
            QCOMPARE(Child<TBoxFiguresFrame>(dialog, "BoxFiguresFrame")
                         .ValueLabel(static_cast<TVatBox>(i))
                         ->text(),
                     shown[i]);
        QCOMPARE(Child<TBoxFiguresFrame>(dialog, "BoxFiguresFrame").PayReclaimLabel()->text().trimmed(),
                 QStringLiteral("Reclaim"));
        QCOMPARE(Child<QLabel>(dialog, "VRN").text(), QStringLiteral("VAT Registration Number: ") + Q(vrn));

        const bool found = place != int(TReceiptPlace::Nowhere);
        QCOMPARE(Child<QLabel>(dialog, "ReceiptIDValue").text(), found ? stored.ReceiptID : QString());
        QCOMPARE(Child<QLabel>(dialog, "FormBundleNumberValue").text(),
                 found ? stored.FormBundleNumber : QString());
        QCOMPARE(Child<QLabel>(dialog, "ProcessingDateValue").text(),
                 found ? stored.ProcessingDate : QString());
        QCOMPARE(Child<QLabel>(dialog, "ChargeRefNumberValue").text(),
                 found ? stored.ChargeRefNumber : QString());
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

        Child<QPushButton>(dialog, "ButtonCopy").click();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, BuildReturnText(dialog.Viewed()));
        QVERIFY(copied.contains(QStringLiteral("\r\nBusiness: ") + heading + QStringLiteral("\r\n")));
        QVERIFY(copied.contains(QStringLiteral("\r\nBox 5: 765.50 (Reclaim)\r\n")));
        QVERIFY(copied.contains(QStringLiteral("Receipt-ID: ") + (found ? stored.ReceiptID : QString()) +
                                QStringLiteral("\r\n")));
        Child<QPushButton>(dialog, "ButtonEmail").click();
        QCOMPARE(prompts.opened, QStringList{BuildReturnMailAddress(dialog.Viewed())});
    }

    void printsALongHeadingOnOneLine_data()
    {
        QTest::addColumn<QString>("addressLine");
        QString words;
        while (words.size() < 200)
            words += QStringLiteral("Unit %1 Long Industrial Estate Road, ").arg(words.size());
        QTest::newRow("words") << words.left(200);
        QTest::newRow("one long word") << QString(200, QLatin1Char('X'));
    }

    // A name and address longer than the page's line is printed on one line, smaller, then cut
    // with an ellipsis: never wrapped into a second line that the next row overprints.
    void printsALongHeadingOnOneLine()
    {
        QFETCH(QString, addressLine);
        const QString pdf = TestRoot() + QStringLiteral("/long-heading.pdf");
        TestSession().Store().Client()->Address = ToCommaText({addressLine, QStringLiteral("Aberdeen")});
        TScriptedPrompts prompts;
        TViewReturnDialog dialog(TestSession(), nullptr, filed.periodKey, filed.start, filed.end);
        QVERIFY(ShownForPrinting(dialog, pdf));
        Child<QPushButton>(dialog, "ButtonPrint").click();

        int pages = 0;
        const QList<TPdfLine> lines = PdfLines(PdfWords(pdf, pages));
        QCOMPARE(pages, 1);
        // Between the BUSINESS heading and the VAT number's row only the name row's one line.
        QList<TPdfLine> nameRow;
        std::copy_if(lines.cbegin(), lines.cend(), std::back_inserter(nameRow), [](const TPdfLine& line) {
            return line.mm.left() > 60.0 && line.mm.top() > 20.0 && line.mm.bottom() < 30.5;
        });
        QCOMPARE(nameRow.size(), 1);
        QVERIFY2(nameRow[0].text.startsWith(QStringLiteral("Viewing & Co | ")), qPrintable(nameRow[0].text));
        // The ellipsis, as pdftotext's normal form spells it.
        QVERIFY2(nameRow[0].text.endsWith(QStringLiteral("...")), qPrintable(nameRow[0].text));
        QVERIFY(nameRow[0].mm.right() <= 200.5);
        // Not shrunk below 7 pt: a capital stands at least 1.7 mm tall.
        QVERIFY(nameRow[0].mm.height() >= 1.7);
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
        TScriptedPrompts prompts;
        TViewReturnDialog dialog(TestSession(), nullptr, filed.periodKey, filed.start, filed.end);
        QVERIFY(ShownForPrinting(dialog, pdf));
        // The agent only now: its authority is not what this test is about.
        TestSession().Store().Client()->AgentRef = agent;
        Child<QPushButton>(dialog, "ButtonPrint").click();

        int pages = 0;
        // A copy of the page for a person to look at, when asked for one.
        const QString pictures = qEnvironmentVariable("QUILLON_SCREENSHOT_DIR");
        if (!pictures.isEmpty())
            QFile::copy(pdf, pictures + QStringLiteral("/view-return-%1.pdf").arg(QTest::currentDataTag()));
        const QList<TPdfLine> lines = PdfLines(PdfWords(pdf, pages));
        QCOMPARE(pages, 1);
        const TTextPlacing placing(pdf);
        const auto near = [](double actual, double expected) { return std::abs(actual - expected) <= 0.5; };
        const auto lineAt = [&](double left, double top) {
            const auto it = std::find_if(lines.cbegin(), lines.cend(), [&](const TPdfLine& line) {
                return near(line.mm.left(), left) && near(line.mm.top(), placing.WordTop(top));
            });
            return it == lines.cend() ? QString() : it->text;
        };

        // Text lines from 65 mm, their top edge 1.1 mm above the design's line.
        const TJSON_ClientSubmissionReceipt& receipt =
            TestSession().Store().Client()->SubmissionReceipts.first();
        const QString vrnLine = agent.isEmpty() ? Q(vrn) : Q(vrn) + QStringLiteral(" | Agent Name: ") + agent;
        QCOMPARE(lineAt(65.0, 25.775 - 1.1), QStringLiteral("Viewing & Co"));
        QCOMPARE(lineAt(65.0, 32.0 - 1.1), vrnLine);
        QCOMPARE(lineAt(65.0, 38.184 - 1.1),
                 QStringLiteral("%1 to %2").arg(dialog.Viewed().periodFrom, dialog.Viewed().periodTo));
        // pdftotext may cut a receipt ID into several words.
        QCOMPARE(lineAt(65.0, 204.0 - 1.1).remove(QLatin1Char(' ')), receipt.ReceiptID);
        QCOMPARE(lineAt(65.0, 216.421 - 1.1), receipt.ProcessingDate);
        QCOMPARE(lineAt(65.0, 228.856 - 1.1), receipt.FormBundleNumber);

        // Figures right-aligned at 197 mm and centred in their rows; the pay word's line ends at 159 mm.
        const QStringList shown = {"1,234.50", "0.00",  "1,234.50", "2,000.00", "765.50",
                                   "12,345",   "7,000", "0",        "0"};
        for (int i = 0; i < shown.size(); ++i) {
            const double centre = 62.0 + 14.0 * i + 5.0;
            const bool placed = std::any_of(lines.cbegin(), lines.cend(), [&](const TPdfLine& line) {
                return line.text.endsWith(shown[i]) && near(line.mm.right(), 197.0) &&
                       near(line.mm.top(), placing.WordTop(placing.CentredLineTop(centre)));
            });
            QVERIFY2(placed, qPrintable(shown[i]));
        }
        const auto reclaim = std::find_if(lines.cbegin(), lines.cend(), [](const TPdfLine& line) {
            return line.text == QStringLiteral("Reclaim");
        });
        QVERIFY(reclaim != lines.cend());
        // The word's six trailing spaces are printed too, on green.
        QVERIFY(near(reclaim->mm.right() + 6 * placing.SpaceWidth(), 159.0));
        QVERIFY(near(reclaim->mm.top(), placing.WordTop(placing.CentredLineTop(123.0))));

        // Every line of the design is printed whole, within its own rectangle.
        for (const TPageText& text : ReturnPageDesign()) {
            for (const QString& wanted : text.text.split(QLatin1Char('\n'))) {
                const bool whole = std::any_of(lines.cbegin(), lines.cend(), [&](const TPdfLine& line) {
                    return line.text == wanted && line.mm.left() >= text.mm.left() - 0.5 &&
                           line.mm.right() <= text.mm.right() + 0.5;
                });
                QVERIFY2(whole, qPrintable(wanted));
            }
        }
    }

    void receiptWithoutFigures_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("HMRC unavailable") << false;
        QTest::newRow("connection dropped") << true;
    }

    // HMRC cannot be reached for the figures: they stay blank, the outputs stay off, the receipt
    // kept on this machine shows, whether HMRC answered 503 or the connection failed.
    void receiptWithoutFigures()
    {
        QFETCH(bool, dropped);
        sandbox::TSandboxOverride unavailable;
        unavailable.method = "GET";
        unavailable.pathRegex = "/returns/";
        unavailable.status = 503;
        unavailable.body = "{}";
        if (dropped)
            unavailable.drop = sandbox::TSandboxReply::TDrop::Close;
        TestSandboxService().AddOverride(unavailable);
        TScriptedPrompts prompts;
        TViewReturnDialog dialog(TestSession(), nullptr, filed.periodKey, filed.start, filed.end);
        dialog.show();
        QVERIFY(QTest::qWaitFor([&] { return !Child<QLabel>(dialog, "ReceiptIDValue").text().isEmpty(); }));
        QCOMPARE(Child<QLabel>(dialog, "ReceiptIDValue").text(),
                 TestSession().Store().Client()->SubmissionReceipts.first().ReceiptID);
        QCOMPARE(Child<TBoxFiguresFrame>(dialog, "BoxFiguresFrame").ValueLabel(bfBox1)->text(), QString());
        QVERIFY(!Child<QPushButton>(dialog, "ButtonCopy").isEnabled());
        QVERIFY(!Child<QPushButton>(dialog, "ButtonEmail").isEnabled());
        QVERIFY(!Child<QPushButton>(dialog, "ButtonPrint").isEnabled());
    }
};

QUILLON_QTEST_MAIN(ViewReturnDialogTest)
#include "ViewReturnDialogTest.moc"
