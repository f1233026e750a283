#include "gui/figures/BoxFiguresFrame.h"

#include "gui/app/HintDisplay.h"
#include "support/QtTestMain.h"

#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

class TBoxFiguresFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyAndGreen();
    void showsImportedFiguresWithTheirFindings();
    void pointingAtAnyPartOfARowShowsItsMessage();
    void nilReturnAndReset();
    void figuresLineUpInOneColumn();
};

namespace {

const QByteArray kFigures = "100\n\n\n20\nabc\n1234.99\n100\n0\n0\n";

} // namespace

void TBoxFiguresFrameTest::startsEmptyAndGreen()
{
    TBoxFiguresFrame frame;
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
    connect(&frame, &TBoxFiguresFrame::FiguresChanged, this, [&changes] { ++changes; });
    QVERIFY(!frame.Figures().ImportCsvContent(kFigures));
    QVERIFY(changes > 0);
    const QStringList shown = {"100.00", "0.00", "100.00", "20.00", "abc", "1,234", "100", "0", "0"};
    for (int n = 1; n <= kBoxCount; ++n)
        QCOMPARE(frame.ValueLabel(BoxOfNumber(n))->text(), shown[n - 1]);
    QCOMPARE(frame.NumberColour(bfBox1), QColor(0, 128, 0));
    QCOMPARE(frame.NumberColour(bfBox2), QColor(255, 128, 64));
    QCOMPARE(frame.NumberColour(bfBox5), QColor(255, 0, 0));
    QCOMPARE(frame.NumberColour(bfBox6), QColor(255, 128, 64));
    QCOMPARE(frame.NumberLabel(bfBox5)->palette().color(QPalette::Window), QColor(255, 0, 0));
    QVERIFY(frame.BoxErrors().contains(bfBox5));
    QCOMPARE(frame.PayReclaimLabel()->text(), QStringLiteral("Pay      "));
    QCOMPARE(frame.RowPanel(bfBox5)->toolTip(),
             QStringLiteral("The box 5 figure is not a monetary value.\nCorrect "
                            "the CSV file so it contains a monetary value for box "
                            "5."));
}

void TBoxFiguresFrameTest::pointingAtAnyPartOfARowShowsItsMessage()
{
    TBoxFiguresFrame frame;
    SetShowHints(&frame, true);
    frame.resize(700, 500);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.Figures().ImportCsvContent(kFigures);
    for (QWidget* part :
         {static_cast<QWidget*>(frame.ValueLabel(bfBox6)), static_cast<QWidget*>(frame.TextLabel(bfBox6)),
          static_cast<QWidget*>(frame.NumberLabel(bfBox6))}) {
        QToolTip::hideText();
        const QPoint centre = part->rect().center();
        QHelpEvent event(QEvent::ToolTip, centre, part->mapToGlobal(centre));
        QApplication::sendEvent(part, &event);
        // Shown on two lines, as the message box shows it.
        QTextDocument shown;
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
    frame.SetNilReturn();
    QVERIFY(frame.BoxErrors().isEmpty());
    for (int n = 1; n <= kBoxCount; ++n) {
        const auto box = BoxOfNumber(n);
        QCOMPARE(frame.ValueLabel(box)->text(), n <= 5 ? QStringLiteral("0.00") : QStringLiteral("0"));
        QCOMPARE(frame.NumberColour(box), QColor(255, 128, 64));
    }
    QCOMPARE(frame.PayReclaimLabel()->text(), QString());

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
    QVERIFY(frame.RowPanel(bfBox6)->y() - (frame.RowPanel(bfBox5)->y() + frame.RowPanel(bfBox5)->height()) >=
            8);
}

QUILLON_QTEST_MAIN(TBoxFiguresFrameTest)
#include "BoxFiguresFrameTest.moc"
