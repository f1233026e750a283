#include "SheetCommand.h"

#include "CliArguments.h"
#include "CliOutput.h"
#include "base/Error.h"
#include "spreadsheet/Workbook.h"

namespace {

const char* const kUsage = "usage: quillon-cli sheet FILE [--sheet NAME] [--json]";

const char* TypeName(const TCell& cell)
{
    switch (cell.type) {
    case TCellType::Number:
        return "number";
    case TCellType::Text:
        return "text";
    case TCellType::Boolean:
        return "boolean";
    case TCellType::Error:
        return "error";
    case TCellType::Date:
        return "date";
    case TCellType::Formula:
        return "formula";
    case TCellType::Empty:
        break;
    }
    return "empty";
}

// The words of the workbook's own XML for the alignments.
const char* HorizontalName(THorizontalAlign align)
{
    switch (align) {
    case THorizontalAlign::General:
        return "general";
    case THorizontalAlign::Left:
        return "left";
    case THorizontalAlign::Centre:
        return "center";
    case THorizontalAlign::Right:
        return "right";
    case THorizontalAlign::Fill:
        return "fill";
    case THorizontalAlign::Justify:
        return "justify";
    case THorizontalAlign::CentreAcross:
        return "centerContinuous";
    case THorizontalAlign::Distributed:
        return "distributed";
    }
    return "general";
}

const char* VerticalName(TVerticalAlign align)
{
    switch (align) {
    case TVerticalAlign::Top:
        return "top";
    case TVerticalAlign::Centre:
        return "center";
    case TVerticalAlign::Bottom:
        return "bottom";
    case TVerticalAlign::Justify:
        return "justify";
    case TVerticalAlign::Distributed:
        return "distributed";
    }
    return "bottom";
}

void PrintJson(const TWorkbook& workbook, int sheet)
{
    TJsonOut json;
    json.beginObject();
    json.key("sheets");
    json.beginArray();
    for (int i = 0; i < workbook.sheetCount(); ++i)
        json.string(workbook.sheetName(i));
    json.endArray();
    json.key("sheet");
    json.string(sheet >= 0 ? workbook.sheetName(sheet) : QString());
    json.key("cells");
    json.beginArray();
    if (sheet >= 0) {
        workbook.forEachCell(sheet, [&json](int row, int column, const TCell& cell) {
            if (cell.type == TCellType::Empty)
                return;
            json.beginObject();
            json.key("ref");
            json.string(CellReference(row, column));
            json.key("text");
            json.string(cell.displayText);
            json.key("type");
            json.string(QString::fromLatin1(TypeName(cell)));
            json.key("halign");
            json.string(QString::fromLatin1(HorizontalName(cell.halign)));
            json.key("valign");
            json.string(QString::fromLatin1(VerticalName(cell.valign)));
            json.key("wrap");
            json.boolean(cell.wrap);
            json.endObject();
        });
    }
    json.endArray();
    json.endObject();
    json.finish();
}

void PrintText(const TWorkbook& workbook, int sheet)
{
    PrintLine(QStringLiteral("Sheets: %1").arg(workbook.sheetNames().join(QStringLiteral(", "))));
    if (sheet < 0)
        return;
    PrintLine(QStringLiteral("Sheet: %1").arg(workbook.sheetName(sheet)));
    workbook.forEachCell(sheet, [](int row, int column, const TCell& cell) {
        if (cell.type == TCellType::Empty)
            return;
        PrintLine(
            QStringLiteral("%1\t%2\t%3")
                .arg(CellReference(row, column), QString::fromLatin1(TypeName(cell)), cell.displayText));
    });
}

} // namespace

int RunSheetCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    const QCommandLineOption sheetOption(QStringLiteral("sheet"), QStringLiteral("the sheet to print"),
                                         QStringLiteral("NAME"));
    parser.addOptions({jsonOption, sheetOption});
    QString file;
    if (!ParseCommandArguments(parser, QStringLiteral("sheet"), QString::fromLatin1(kUsage), arguments, file))
        return kExitFailure;
    const bool json = parser.isSet(jsonOption);
    const bool sheetGiven = parser.isSet(sheetOption);
    const QString sheetName = parser.value(sheetOption);
    try {
        const std::unique_ptr<TWorkbook> workbook = OpenWorkbook(file);
        int sheet = workbook->sheetCount() > 0 ? 0 : -1;
        if (sheetGiven) {
            sheet = workbook->sheetIndex(sheetName);
            if (sheet < 0) {
                PrintError(QStringLiteral("The \"%1\" Sheet Name cannot be found.").arg(sheetName));
                return kExitFailure;
            }
        }
        // Read before anything is printed, so that a damaged sheet prints only its error.
        workbook->loadSheet(sheet);
        if (json)
            PrintJson(*workbook, sheet);
        else
            PrintText(*workbook, sheet);
    } catch (const EQuillonError& error) {
        PrintError(error.message());
        return kExitFailure;
    }
    return kExitOk;
}
