#include "FiguresCommand.h"

#include "CliArguments.h"
#include "CliOutput.h"
#include "CliPrompts.h"
#include "base/Error.h"
#include "figures/BoxFigures.h"

#include <QFileInfo>

namespace {

const char* const kUsage = "usage: quillon-cli figures FILE [--box N=SHEET!CELL]... [--json]";

enum class TFileKind { Csv, Workbook, Other };

TFileKind KindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return TFileKind::Csv;
    if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm"))
        return TFileKind::Workbook;
    return TFileKind::Other;
}

// "6=Summary!B12" (the sheet may be quoted as in a formula: 'My Sheet'!B12).
bool ParseBoxSetting(const QString& text, TSpreadsheetSettings& settings)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return false;
    bool isNumber = false;
    const int box = text.left(equals).toInt(&isNumber);
    if (!isNumber || box < 1 || box > kBoxCount)
        return false;
    const QString place = text.mid(equals + 1);
    const qsizetype bang = place.lastIndexOf(QLatin1Char('!'));
    if (bang < 0)
        return false;
    QString sheet = place.left(bang);
    if (sheet.size() >= 2 && sheet.startsWith(QLatin1Char('\'')) && sheet.endsWith(QLatin1Char('\'')))
        sheet = sheet.mid(1, sheet.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    settings[static_cast<std::size_t>(box - 1)] = TBoxSheetCell{sheet, place.mid(bang + 1)};
    return true;
}

QString PayReclaimWord(const TBoxFigures& figures)
{
    return figures.PayReclaimText().trimmed();
}

void PrintJson(const TBoxFigures& figures)
{
    TJsonOut json;
    json.beginObject();
    json.key("ok");
    json.boolean(figures.BoxErrors().isEmpty());
    json.key("boxes");
    json.beginArray();
    for (int i = 0; i < kBoxCount; ++i) {
        const auto box = static_cast<TVatBox>(i);
        json.beginObject();
        json.key("box");
        json.integer(BoxNumber(box));
        json.key("in");
        json.string(figures.BoxData(box).FIn);
        json.key("out");
        json.string(figures.BoxData(box).FOut);
        json.key("error");
        json.boolean(figures.BoxErrors().contains(box));
        json.key("warning");
        json.boolean(figures.BoxWarnings().contains(box));
        json.key("message");
        json.string(figures.BoxHint(box));
        json.endObject();
    }
    json.endArray();
    json.key("payReclaim");
    json.string(PayReclaimWord(figures));
    json.endObject();
    json.finish();
}

void PrintText(const TBoxFigures& figures)
{
    for (int i = 0; i < kBoxCount; ++i) {
        const auto box = static_cast<TVatBox>(i);
        QString line = QStringLiteral("Box %1: %2").arg(BoxNumber(box)).arg(figures.BoxData(box).FOut);
        switch (figures.BoxMark(box)) {
        case TBoxMark::Error:
            line += QStringLiteral("  [error]");
            break;
        case TBoxMark::Warning:
            line += QStringLiteral("  [warning]");
            break;
        case TBoxMark::None:
            break;
        }
        PrintLine(line);
        if (!figures.BoxHint(box).isEmpty())
            PrintLine(QStringLiteral("    ") +
                      QString(figures.BoxHint(box)).replace(QLatin1Char('\r'), QStringLiteral("\n    ")));
    }
    if (!PayReclaimWord(figures).isEmpty())
        PrintLine(PayReclaimWord(figures));
    PrintLine(figures.BoxErrors().isEmpty() ? QStringLiteral("No box is in error.")
                                            : QStringLiteral("Some boxes are in error."));
}

} // namespace

int RunFiguresCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    const QCommandLineOption boxOption(QStringLiteral("box"), QStringLiteral("a box's sheet and cell"),
                                       QStringLiteral("N=SHEET!CELL"));
    parser.addOptions({jsonOption, boxOption});
    QString file;
    if (!ParseCommandArguments(parser, QStringLiteral("figures"), QString::fromLatin1(kUsage), arguments,
                               file))
        return kExitFailure;
    const bool json = parser.isSet(jsonOption);
    TSpreadsheetSettings settings;
    for (const QString& value : parser.values(boxOption)) {
        if (!ParseBoxSetting(value, settings)) {
            PrintError(QStringLiteral("quillon-cli figures: --box wants N=SHEET!CELL with N from 1 to 9, not "
                                      "\"%1\"")
                           .arg(value));
            PrintError(QString::fromLatin1(kUsage));
            return kExitFailure;
        }
    }
    const TFileKind kind = KindOf(file);
    if (kind == TFileKind::Other) {
        PrintError(QStringLiteral("Quillon supports files with the xls, xlsm, xlsx and csv extension."));
        return kExitFailure;
    }

    // Messages the import would show in a window come back as its failure instead.
    TCliPrompts prompts;
    TBoxFigures figures;
    figures.SetSpreadsheetSettings(settings);
    try {
        figures.ImportedFigures(file, kind == TFileKind::Workbook);
    } catch (const EQuillonError& error) {
        PrintError(error.message());
        return kExitFailure;
    }
    if (!figures.ImportFailure().isEmpty()) {
        PrintError(figures.ImportFailure());
        return kExitFailure;
    }
    if (json)
        PrintJson(figures);
    else
        PrintText(figures);
    return figures.BoxErrors().isEmpty() ? kExitOk : kExitFindings;
}
