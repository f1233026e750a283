// Times what the submit window does with a workbook: list its sheet names, then import the nine
// boxes from nine cells of one sheet. Run on a Release build (bench/spreadsheet/run.sh does):
//   bench_spreadsheet FILE SHEET FIRST_CELL [rounds]
// FIRST_CELL is the cell of box 1; boxes 2 to 9 are the eight cells below it.

#include "figures/BoxFigures.h"
#include "figures/SpreadsheetSettings.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int row = 0;
    int column = 0;
    if (args.size() < 4 || !ParseCellReference(args[3], row, column)) {
        std::fprintf(stderr, "usage: bench_spreadsheet FILE SHEET FIRST_CELL [rounds]\n");
        return 2;
    }
    const QString file = args[1];
    const int rounds = args.size() > 4 ? std::max(1, args[4].toInt()) : 5;

    TSpreadsheetSettings settings;
    for (int box = 0; box < kBoxCount; ++box)
        settings[size_t(box)] = TBoxSheetCell{args[2], CellReference(row + box, column)};

    std::vector<double> seconds;
    QStringList names;
    TBoxFigures figures;
    bool imported = false;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        names = SpreadsheetSheetNames(file);
        figures.SetSpreadsheetSettings(settings);
        imported = figures.ImportedFigures(file, true);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("sheets: %s\n", qPrintable(names.join(QStringLiteral(", "))));
    std::printf("boxes:");
    for (int box = 0; box < kBoxCount; ++box)
        std::printf(" %s", qPrintable(figures.ValueText(static_cast<TVatBox>(box))));
    std::printf("\nimport %s\n", imported ? "valid" : "with findings");
    std::printf("listing + import: median %.1f ms, best %.1f ms over %d rounds\n",
                seconds[seconds.size() / 2] * 1000, seconds.front() * 1000, rounds);
    std::printf("peak memory: %.1f MB\n", double(usage.ru_maxrss) / 1024);
    return 0;
}
