#include "SpreadsheetSettings.h"

#include "base/Error.h"
#include "records/JsonClient.h"
#include "records/Session.h"
#include "spreadsheet/Workbook.h"
#include "text/SharedCsv.h"

namespace {

template <class Client> auto& SettingOf(Client& client, int boxNumber)
{
    switch (boxNumber) {
    case 1:
        return client.Excel1;
    case 2:
        return client.Excel2;
    case 3:
        return client.Excel3;
    case 4:
        return client.Excel4;
    case 5:
        return client.Excel5;
    case 6:
        return client.Excel6;
    case 7:
        return client.Excel7;
    case 8:
        return client.Excel8;
    case 9:
        return client.Excel9;
    default:
        break;
    }
    throw EQuillonError(QStringLiteral("There is no box %1.").arg(boxNumber));
}

} // namespace

QString& ExcelSetting(TJSON_Client& client, int boxNumber)
{
    return SettingOf(client, boxNumber);
}

const QString& ExcelSetting(const TJSON_Client& client, int boxNumber)
{
    return SettingOf(client, boxNumber);
}

TFiguresSheetSettings LoadSpreadsheetSettings(const TJSON_Client& client)
{
    TFiguresSheetSettings settings;
    for (int n = 1; n <= kBoxCount; ++n) {
        const QString& field = ExcelSetting(client, n);
        TBoxSheetCell& box = settings.boxes[static_cast<std::size_t>(n - 1)];
        if (field.isEmpty())
            continue;
        if (CsvFieldCount(field, QLatin1Char('|')) < 2) {
            // Only a hand-edited record lacks the "|": keep the text as the sheet rather than
            // refusing to open the window.
            box.sheetName = field;
        } else {
            box.sheetName = CsvField(0, field, QLatin1Char('|'));
            box.cell = CsvField(1, field, QLatin1Char('|'));
        }
    }
    settings.duplicateNames = client.ExcelDuplicateNames;
    return settings;
}

void StoreSpreadsheetSettings(TJSON_Client& client, const TFiguresSheetSettings& settings)
{
    for (int n = 1; n <= kBoxCount; ++n) {
        const TBoxSheetCell& box = settings.boxes[static_cast<std::size_t>(n - 1)];
        ExcelSetting(client, n) = QStringLiteral("%1|%2").arg(box.sheetName, box.cell);
    }
    client.ExcelDuplicateNames = settings.duplicateNames;
}

void SaveSpreadsheetSettings(TClientIO& store, const TFiguresSheetSettings& settings)
{
    TJSON_Client* client = store.Client();
    if (!client)
        throw EQuillonError(QStringLiteral("No business is selected."));
    StoreSpreadsheetSettings(*client, settings);
    store.WriteBackClient();
}

QStringList SpreadsheetSheetNames(const QString& path)
{
    const std::unique_ptr<TWorkbook> workbook = OpenWorkbook(path);
    QStringList names;
    for (int i = 0; i < workbook->sheetCount(); ++i)
        names << workbook->sheetName(i);
    return names;
}

void DuplicateSheetName(TSpreadsheetSettings& settings, const QString& sheetName)
{
    for (TBoxSheetCell& box : settings)
        box.sheetName = sheetName;
}
