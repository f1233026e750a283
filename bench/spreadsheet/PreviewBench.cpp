// Times the spreadsheet preview from opening a workbook to the first painted screen of one sheet:
// Preview() (open, one page per sheet, first page loaded), the page of SHEET chosen, the window
// shown and painted. Run on a Release build (bench/spreadsheet/preview.sh does):
//   bench_preview FILE SHEET [rounds] [screen.png]

#include "figures/SheetPreview.h"
#include "gui/figures/SSPreviewDialog.h"
#include "records/Session.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::time_point from, TClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct TRound
{
    double open = 0;  // Preview(): the workbook opened, pages made, the first page loaded
    double sheet = 0; // the sheet's page chosen (its sheet loaded when it is not the first)
    double paint = 0; // the window shown and its first screen painted
    double total = 0;
    int rows = 0;
    int columns = 0;
    QString firstCell;
    QImage screen;
};

TRound PreviewOnce(TSession& session, const QString& file, const QString& sheetName)
{
    TRound round;
    const auto start = TClock::now();
    TSSPreviewDialog dialog(session, nullptr, [](int, const QString&, const QString&) {});
    dialog.Preview(file);
    const auto opened = TClock::now();
    auto* sheets = dialog.findChild<QTabWidget*>(QStringLiteral("Sheets"));
    for (int page = 0; page < sheets->count(); ++page) {
        if (sheets->tabText(page).trimmed() == sheetName)
            sheets->setCurrentIndex(page);
    }
    QTableView* grid = dialog.Grid(sheets->currentIndex());
    const auto chosen = TClock::now();
    dialog.show();
    round.screen = dialog.grab().toImage();
    const auto painted = TClock::now();
    round.open = Milliseconds(start, opened);
    round.sheet = Milliseconds(opened, chosen);
    round.paint = Milliseconds(chosen, painted);
    round.total = Milliseconds(start, painted);
    round.rows = grid->model()->rowCount();
    round.columns = grid->model()->columnCount();
    round.firstCell = grid->model()->index(0, 0).data().toString();
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_preview FILE SHEET [rounds] [screen.png]\n");
        return 2;
    }
    const int rounds = args.size() > 3 ? std::max(1, args[3].toInt()) : 5;

    TSession session;
    std::vector<TRound> results;
    for (int i = 0; i < rounds; ++i)
        results.push_back(PreviewOnce(session, args[1], args[2]));
    std::sort(results.begin(), results.end(),
              [](const TRound& a, const TRound& b) { return a.total < b.total; });
    const TRound& median = results[results.size() / 2];
    if (args.size() > 4)
        median.screen.save(args[4]);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("sheet %s: %d rows x %d columns, A1 \"%s\"\n", qPrintable(args[2]), median.rows,
                median.columns, qPrintable(median.firstCell));
    std::printf("median round: open %.1f ms, sheet %.1f ms, paint %.1f ms\n", median.open, median.sheet,
                median.paint);
    std::printf("preview to first screen: median %.1f ms, best %.1f ms over %d rounds\n", median.total,
                results.front().total, rounds);
    std::printf("peak memory: %.1f MB\n", double(usage.ru_maxrss) / 1024);
    return 0;
}
