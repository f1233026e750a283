#include "figures/BoxFigures.h"
#include "figures/FigureFormat.h"

#include <QByteArray>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "CSV figures fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

// One input: any bytes as a CSV figures file. Whatever the bytes, every box ends with a shown text
// and a consistent finding, and every accepted figure reads back as itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TBoxFigures figures;
    const bool result = figures.ImportCsvContent(content);
    Check(result == figures.BoxErrors().isEmpty(), "result differs from the error set");
    for (int i = 0; i < kBoxCount; ++i) {
        const auto box = static_cast<TVatBox>(i);
        const TVatBoxFigure& data = figures.BoxData(box);
        Check(!data.FOut.isEmpty(), "a box shows nothing");
        Check(figures.ValueText(box) == data.FOut, "value label differs from the figure");
        const bool error = figures.BoxErrors().contains(box);
        const bool warning = figures.BoxWarnings().contains(box);
        Check((figures.BoxMark(box) == TBoxMark::None) == (!error && !warning), "mark without a finding");
        Check(figures.BoxMark(box) == TBoxMark::None || !figures.BoxHint(box).isEmpty(),
              "finding without a message");
        if (error || data.FOut.contains(QLatin1Char('E')))
            continue;
        const long double value = ParseFigure(data.FOut);
        Check(!std::isnan(value), "an accepted figure does not read back");
        Check(FormatFigure(value, i < 5 ? 2 : 0) == data.FOut,
              "an accepted figure does not format as itself");
    }
    return 0;
}
