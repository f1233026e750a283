#include "BoxFigures.h"
#include "FigureFormat.h"
#include "base/Error.h"
#include "platform/SafeFile.h"
#include "platform/TextEncoding.h"
#include "text/SharedCsv.h"

#include <QDir>

namespace {

// A figures file holds nine figures: a few bytes, a few kilobytes with notes around them.
constexpr qint64 kMaxFiguresFileBytes = qint64(1) << 20;

// What the import needs of the file's lines: the first nine, whether there is a tenth, and
// whether any line after the first holds more than spaces. Later lines are only looked at, not
// kept, so a long file costs no more memory than its text.
struct TCsvLines
{
    int count = 0; // at most kBoxCount + 1
    std::array<QString, kBoxCount> lines;
    bool laterLineFilled = false;
};

bool IsBlank(QStringView line)
{
    for (const QChar c : line) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

// Lines end at CR LF, LF or CR; a final line break adds no line.
TCsvLines SplitLines(const QString& text)
{
    TCsvLines result;
    const qsizetype size = text.size();
    qsizetype start = 0;
    int index = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        if (index < kBoxCount)
            result.lines[static_cast<std::size_t>(index)] = line.toString();
        if (index > 0 && !result.laterLineFilled && !IsBlank(line))
            result.laterLineFilled = true;
        if (result.count <= kBoxCount)
            ++result.count;
        ++index;
        if (end < size && text.at(end) == QLatin1Char('\r') && end + 1 < size &&
            text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return result;
}

} // namespace

bool TBoxFigures::ImportCsvFigures()
{
    ResetBoxes();
    QByteArray content;
    QString error;
    const QString shown = QDir::toNativeSeparators(FFiguresFile);
    switch (ReadRegularFile(FFiguresFile, kMaxFiguresFileBytes, content, &error)) {
    case TFileRead::Ok:
        break;
    case TFileRead::Failed:
        throw EQuillonError(QStringLiteral("Cannot open file \"%1\". %2").arg(shown, error));
    case TFileRead::NotRegular:
        throw EQuillonError(
            QStringLiteral(
                "Cannot open file \"%1\". It is not a file of figures but a folder, a device or a pipe.")
                .arg(shown));
    case TFileRead::TooLarge:
        throw EQuillonError(
            QStringLiteral("Cannot open file \"%1\". It is larger than %2 MB, far more than a file "
                           "of nine figures holds.")
                .arg(shown)
                .arg(kMaxFiguresFileBytes >> 20));
    }
    return ImportCsvContent(content);
}

bool TBoxFigures::ImportCsvContent(const QByteArray& content)
{
    ResetBoxes();
    const TCsvLines file = SplitLines(DecodeText(content).text);
    const bool oneLine = file.count == 0 || !file.laterLineFilled;
    const QString missing =
        QStringLiteral("The box %1 figure is missing.\rUse a CSV file that contains 9 lines or "
                       "8 comma separators.");
    const QString& firstLine = file.lines[0];
    const int fieldCount = CsvFieldCount(firstLine, QLatin1Char(','));
    for (int i = 0; i < kBoxCount; ++i) {
        const auto box = static_cast<TVatBox>(i);
        const int n = BoxNumber(box);
        if (!oneLine) {
            if (file.count > i)
                FBoxData[box].FIn = TrimFigureText(file.lines[static_cast<std::size_t>(i)]);
            else
                MarkBox(box, QStringLiteral("Missing figure"), true, missing.arg(n));
        } else if (file.count == 0 || firstLine.isEmpty()) {
            MarkBox(
                box, QStringLiteral("Empty CSV file"), true,
                QStringLiteral("The box %1 figure is missing because the CSV file is empty.\rUse a CSV file "
                               "that contains monetary values.")
                    .arg(n));
        } else if (i < fieldCount) {
            FBoxData[box].FIn = TrimFigureText(CsvField(i, firstLine, QLatin1Char(',')));
        } else {
            MarkBox(box, QStringLiteral("Missing figure"), true, missing.arg(n));
        }
    }
    return ImportTail();
}
