#include "spreadsheet/Workbook.h"

#include "platform/SafeFile.h"
#include "spreadsheet/WorkbookErrors.h"
#include "spreadsheet/XlsReader.h"
#include "spreadsheet/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int MaxReferenceRows = 1048576;
constexpr int MaxReferenceColumns = 16384;

bool StartsWith(QByteArrayView content, QByteArrayView prefix)
{
    return content.size() >= prefix.size() && content.first(prefix.size()) == prefix;
}

} // namespace

int TWorkbook::sheetIndex(const QString& name) const
{
    for (int i = 0; i < sheetCount(); ++i) {
        if (sheetName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList TWorkbook::sheetNames() const
{
    QStringList names;
    for (int i = 0; i < sheetCount(); ++i)
        names.append(sheetName(i));
    return names;
}

bool TWorkbook::withinSheet(int row, int column) const
{
    return row >= 0 && column >= 0 && row < maxRows() && column < maxColumns();
}

bool ParseCellReference(const QString& reference, int& row, int& column)
{
    const QString text = reference.trimmed();
    qsizetype at = 0;
    const auto skipDollar = [&]() {
        if (at < text.size() && text[at] == u'$')
            ++at;
    };
    skipDollar();
    qint64 col = 0;
    int letters = 0;
    while (at < text.size() && letters < 4) {
        const char16_t c = text[at].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c - u'A' + 1);
        ++letters;
        ++at;
    }
    if (letters == 0 || letters > 3 || col > MaxReferenceColumns)
        return false;
    skipDollar();
    qint64 number = 0;
    int digits = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && digits < 8) {
        number = number * 10 + (text[at].unicode() - u'0');
        ++digits;
        ++at;
    }
    if (digits == 0 || at != text.size() || number < 1 || number > MaxReferenceRows)
        return false;
    row = int(number - 1);
    column = int(col - 1);
    return true;
}

QString ColumnName(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

QString CellReference(int row, int column)
{
    return ColumnName(column) + QString::number(row + 1);
}

std::unique_ptr<TWorkbook> ReadWorkbook(const QByteArray& content, const QString& fileName)
{
    // A zip package (an empty zip has only the end record) or an OLE2 compound file.
    if (StartsWith(content, "PK\x03\x04") || StartsWith(content, "PK\x05\x06"))
        return ReadXlsxWorkbook(content, fileName);
    if (StartsWith(content, QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return ReadOleWorkbook(content, fileName);
    // Excel 2.x to 4.x wrote bare BIFF streams that begin with their BOF record.
    if (StartsWith(content, QByteArrayView("\x09\x00", 2)) ||
        StartsWith(content, QByteArrayView("\x09\x02", 2)) ||
        StartsWith(content, QByteArrayView("\x09\x04", 2)))
        RaiseWorkbookTooOld(fileName);
    RaiseNotAWorkbook(fileName);
}

std::unique_ptr<TWorkbook> OpenWorkbook(const QString& path)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName().isEmpty() ? path : info.fileName();
    if (path.isEmpty() || !info.exists())
        RaiseWorkbookMissing(fileName);
    const TWorkbookLimits limits;
    // Read rather than mapped: a mapping of a file that another program truncates meanwhile
    // would bring the process down.
    QByteArray content;
    QString error;
    switch (ReadRegularFile(path, limits.maxFileBytes, content, &error)) {
    case TFileRead::Ok:
        break;
    case TFileRead::Failed:
        RaiseWorkbookUnopenable(fileName, error);
    case TFileRead::NotRegular:
        RaiseWorkbookUnopenable(fileName,
                                QStringLiteral("it is not a file but a folder, a device or a pipe"));
    case TFileRead::TooLarge:
        RaiseWorkbookTooLarge(fileName,
                              QStringLiteral("the file is larger than %1 MB").arg(limits.maxFileBytes >> 20));
    }
    if (content.isEmpty())
        RaiseNotAWorkbook(fileName);
    return ReadWorkbook(content, fileName);
}
