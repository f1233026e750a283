/*
 * Checks the frame of nine VAT box rows, both on its own and inside the submit and view windows.
 * Figures enter through frame.Figures(), either as CSV content or as value texts set directly. The
 * frame turns them into formatted value labels, number colours, the box error list, row tooltips
 * and the pay/reclaim word, and FiguresChanged fires as they change. SetNilReturn and ResetBoxes
 * overwrite all nine rows, and SetPayReclaimLabel recomputes the word from the values shown. Every
 * test builds its own frame or window; only the last needs a fresh data folder and a session
 * store.
 */
#include "gui/figures/BoxFiguresFrame.h"

#include "figures/SubmitReturnFlow.h"
#include "gui/app/HintDisplay.h"
#include "gui/figures/SubmitReturnDialog.h"
#include "gui/figures/ViewReturnDialog.h"
#include "records/ClientIO.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/WindowChildren.h"

#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>
#include <functional>
#include <memory>

// Makes one of the windows that hold the frame.
using TWindowMaker = std::function<std::unique_ptr<QDialog>()>;
// Registers the maker type so QTest::addColumn and QFETCH can carry it in the data table.
Q_DECLARE_METATYPE(TWindowMaker)

class TBoxFiguresFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyAndGreen();
    void showsImportedFiguresWithTheirFindings();
    void pointingAtAnyPartOfARowShowsItsMessage();
    void nilReturnAndReset();
    void figuresLineUpInOneColumn();
    void descriptionsKeepTheirOwnLines_data();
    void descriptionsKeepTheirOwnLines();
};

namespace {

// One line per box: boxes 2 and 3 are empty, box 5 is not a number, and box 6 has decimals. The
// tests expect box 5 red and listed as an error, and box 6 rounded down to 1,234.
const QByteArray kFigures = "100\n\n\n20\nabc\n1234.99\n100\n0\n0\n";

// The lines a word-wrapped label shows its text in at its present width.
int ShownLines(const QLabel* label)
{
    // Divides the bounding height of the wrapped text, laid out in the label's contents rect, by
    // the line spacing and rounds the result; 34 px at 17 px spacing gives 2.
    const QFontMetrics metrics(label->font());
    const QRect bounds =
        metrics.boundingRect(label->contentsRect(), Qt::TextWordWrap | label->alignment(), label->text());
    return qRound(bounds.height() / double(metrics.lineSpacing()));
}

} // namespace

void TBoxFiguresFrameTest::startsEmptyAndGreen()
{
    TBoxFiguresFrame frame;
    // Before any figures, every number label has a green background with white text, and no value
    // or tooltip is shown.
    for (int n = 1; n <= kBoxCount; ++n) {
        const auto box = BoxOfNumber(n);
        QCOMPARE(frame.NumberLabel(box)->text(), QString::number(n));
        QCOMPARE(frame.ValueLabel(box)->text(), QString());
        QCOMPARE(frame.NumberLabel(box)->palette().color(QPalette::Window), QColor(0, 128, 0));
        QCOMPARE(frame.NumberLabel(box)->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(frame.RowPanel(box)->toolTip(), QString());
    }
    QCOMPARE(frame.PayReclaimLabel()->text(), QString());
    QCOMPARE(frame.TextLabel(bfBox2)->text(),
             QStringLiteral("VAT due in this period on acquisitions of goods made in "
                            "Northern Ireland \nfrom EU Member States"));
}

void TBoxFiguresFrameTest::showsImportedFiguresWithTheirFindings()
{
    TBoxFiguresFrame frame;
    int changes = 0;
    // The counter only needs to move, since one import may emit FiguresChanged more than once.
    connect(&frame, &TBoxFiguresFrame::FiguresChanged, this, [&changes] { ++changes; });
    QVERIFY(!frame.Figures().ImportCsvContent(kFigures));
    QVERIFY(changes > 0);
    // Boxes 1 to 4 show two decimals and the empty boxes 2 and 3 still show values. Box 5 keeps
    // its bad text as given, and box 6 drops its decimals and gains a thousands separator.
    const QStringList shown = {"100.00", "0.00", "100.00", "20.00", "abc", "1,234", "100", "0", "0"};
    for (int n = 1; n <= kBoxCount; ++n)
        QCOMPARE(frame.ValueLabel(BoxOfNumber(n))->text(), shown[n - 1]);
    QCOMPARE(frame.NumberColour(bfBox1), QColor(0, 128, 0));
    QCOMPARE(frame.NumberColour(bfBox2), QColor(255, 128, 64));
    QCOMPARE(frame.NumberColour(bfBox5), QColor(255, 0, 0));
    QCOMPARE(frame.NumberColour(bfBox6), QColor(255, 128, 64));
    // Box 5's red is also the number label's window colour, not just the reported colour.
    QCOMPARE(frame.NumberLabel(bfBox5)->palette().color(QPalette::Window), QColor(255, 0, 0));
    QVERIFY(frame.BoxErrors().contains(bfBox5));
    // Compared with its trailing spaces.
    QCOMPARE(frame.PayReclaimLabel()->text(), QStringLiteral("Pay      "));
    QCOMPARE(frame.RowPanel(bfBox5)->toolTip(),
             QStringLiteral("The box 5 figure is not a monetary value.\nCorrect "
                            "the CSV file so it contains a monetary value for box "
                            "5."));
}

void TBoxFiguresFrameTest::pointingAtAnyPartOfARowShowsItsMessage()
{
    TBoxFiguresFrame frame;
    // Tooltips appear only with hints on, and the frame must be exposed before mapToGlobal and
    // tooltips mean anything.
    SetShowHints(&frame, true);
    frame.resize(700, 500);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.Figures().ImportCsvContent(kFigures);
    for (QWidget* part :
         {static_cast<QWidget*>(frame.ValueLabel(bfBox6)), static_cast<QWidget*>(frame.TextLabel(bfBox6)),
          static_cast<QWidget*>(frame.NumberLabel(bfBox6))}) {
        // Hidden first, so each part's check reads its own tooltip rather than the previous
        // part's.
        QToolTip::hideText();
        const QPoint centre = part->rect().center();
        // A ToolTip help event is sent straight to the part. The value, the description and the
        // number label must all give the row's message.
        QHelpEvent event(QEvent::ToolTip, centre, part->mapToGlobal(centre));
        QApplication::sendEvent(part, &event);
        // Shown on two lines, as the message box shows it.
        QTextDocument shown;
        // QToolTip::text may hold rich text, so it is turned into plain text before comparing.
        shown.setHtml(QToolTip::text());
        QCOMPARE(shown.toPlainText().trimmed(),
                 QStringLiteral("The box 6 figure must be a whole number (0 decimal places).\n"
                                "1234.99 has been rounded down to 1,234. Confirm this is "
                                "correct."));
    }
}

void TBoxFiguresFrameTest::nilReturnAndReset()
{
    TBoxFiguresFrame frame;
    frame.Figures().ImportCsvContent(kFigures);
    // A nil return clears the errors and writes zeros in all nine rows, all amber: money format
    // for boxes 1 to 5 and whole numbers for 6 to 9. No pay/reclaim word is shown.
    frame.SetNilReturn();
    QVERIFY(frame.BoxErrors().isEmpty());
    for (int n = 1; n <= kBoxCount; ++n) {
        const auto box = BoxOfNumber(n);
        QCOMPARE(frame.ValueLabel(box)->text(), n <= 5 ? QStringLiteral("0.00") : QStringLiteral("0"));
        QCOMPARE(frame.NumberColour(box), QColor(255, 128, 64));
    }
    QCOMPARE(frame.PayReclaimLabel()->text(), QString());

    // Reset brings back the empty, green, tooltip-free start.
    frame.ResetBoxes();
    for (int n = 1; n <= kBoxCount; ++n) {
        const auto box = BoxOfNumber(n);
        QCOMPARE(frame.ValueLabel(box)->text(), QString());
        QCOMPARE(frame.NumberColour(box), QColor(0, 128, 0));
        QCOMPARE(frame.RowPanel(box)->toolTip(), QString());
    }

    // The submitted-return view fills the value labels itself and asks for the pay/reclaim word.
    frame.Figures().SetValueText(bfBox3, QStringLiteral("10.00"));
    frame.Figures().SetValueText(bfBox4, QStringLiteral("25.00"));
    // With 10.00 in box 3 and 25.00 in box 4 the word is Reclaim, and the value labels stay as
    // they were set.
    frame.SetPayReclaimLabel();
    QCOMPARE(frame.ValueLabel(bfBox4)->text(), QStringLiteral("25.00"));
    QCOMPARE(frame.PayReclaimLabel()->text(), QStringLiteral("Reclaim      "));
}

void TBoxFiguresFrameTest::figuresLineUpInOneColumn()
{
    TBoxFiguresFrame frame;
    frame.resize(700, 500);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The nine figures line up in one column, each on its own row.
    const int left = frame.ValueLabel(bfBox1)->mapTo(&frame, QPoint()).x();
    for (int n = 2; n <= kBoxCount; ++n) {
        const QPoint at = frame.ValueLabel(BoxOfNumber(n))->mapTo(&frame, QPoint());
        QCOMPARE(at.x(), left);
        QVERIFY(at.y() > frame.ValueLabel(BoxOfNumber(n - 1))->mapTo(&frame, QPoint()).y());
    }
    // The pay/reclaim word sits on the inverted box 5 row.
    QVERIFY(frame.RowPanel(bfBox5)->isAncestorOf(frame.PayReclaimLabel()));
    // Requires at least 8 px of space between the bottom of box 5's row and the top of box 6's.
    QVERIFY(frame.RowPanel(bfBox6)->y() - (frame.RowPanel(bfBox5)->y() + frame.RowPanel(bfBox5)->height()) >=
            8);
}

// Each description shows the lines it is written in, none wrapped a second time: one line, or two
// split where its line break is. Boxes 8 and 9 have no break of their own and take two lines.
void TBoxFiguresFrameTest::descriptionsKeepTheirOwnLines_data()
{
    // Each row builds a fresh window of one kind; the obligation is copied into each lambda.
    QTest::addColumn<TWindowMaker>("make");
    const TObligationToFile obligation{QStringLiteral("24A1"), QStringLiteral("2024-01-01"),
                                       QStringLiteral("2024-03-31")};
    QTest::newRow("submit window") << TWindowMaker(
        [obligation] { return std::make_unique<TSubmitReturnDialog>(TestSession(), nullptr, obligation); });
    QTest::newRow("view window") << TWindowMaker([obligation] {
        return std::make_unique<TViewReturnDialog>(TestSession(), nullptr, obligation.periodKey,
                                                   obligation.start, obligation.end);
    });
}

void TBoxFiguresFrameTest::descriptionsKeepTheirOwnLines()
{
    QFETCH(TWindowMaker, make);
    // Starts from an empty data folder, so no business is stored yet.
    FreshDataFolder();
    TScriptedPrompts prompts;
    // No business is selected: the view window has nothing to fetch when shown.
    const std::unique_ptr<QDialog> window = make();

    // A heading longer than any window is wide does not widen the window.
    TestSession().Store().LoadData();
    // A business with a very long agent reference and address is selected. A second window built
    // after this must come out as wide as the first, built before it.
    TJSON_Client business;
    business.SearchRef = QStringLiteral("Long Heading Ltd");
    business.Vrn = QStringLiteral("123456789");
    business.AgentRef = QString(QStringLiteral("Agent ")).repeated(30);
    business.Address =
        QStringLiteral("\"Long Heading Ltd\",\"%1\"").arg(QString(QStringLiteral("Street ")).repeated(30));
    TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
    // The window make() returns here is destroyed at the end of this statement.
    QCOMPARE(make()->width(), window->width());

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const auto& frame = Child<TBoxFiguresFrame>(*window, "BoxFiguresFrame");
    for (int n = 1; n <= kBoxCount; ++n) {
        const QLabel* text = frame.TextLabel(BoxOfNumber(n));
        // Counts the lines as written, one more than the CRLF count; a description with one "\r\n"
        // must show two lines.
        const int written =
            static_cast<int>(BoxDescription(BoxOfNumber(n)).count(QStringLiteral("\r\n"))) + 1;
        const int expected = n == 8 || n == 9 ? 2 : written;
        QVERIFY2(ShownLines(text) == expected,
                 qPrintable(QStringLiteral("box %1 shows %2 lines").arg(n).arg(ShownLines(text))));
        // Whole lines, none cut off.
        QVERIFY(text->height() >= expected * text->fontMetrics().lineSpacing());
    }
}

QUILLON_QTEST_MAIN(TBoxFiguresFrameTest)
#include "BoxFiguresFrameTest.moc"
