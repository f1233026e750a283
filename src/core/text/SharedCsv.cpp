#include "SharedCsv.h"

#include "base/Error.h"

int CsvFieldCount(const QString& text, QChar separator)
{
    return text.isEmpty() ? 0 : static_cast<int>(text.count(separator)) + 1;
}

int CsvFieldStart(int field, const QString& text, QChar separator)
{
    qsizetype position = 0; // 0-based index of the field's first character
    for (int n = 0; n < field; ++n) {
        const qsizetype next = text.indexOf(separator, position);
        if (next < 0)
            throw EQuillonError(QStringLiteral("CSV variable not found."));
        position = next + 1;
    }
    return static_cast<int>(position) + 1;
}

int CsvFieldLength(int start, const QString& text, QChar separator)
{
    const qsizetype from = std::max(start - 1, 0);
    const qsizetype next = text.indexOf(separator, from);
    return static_cast<int>((next < 0 ? text.size() : next) - from);
}

QString CsvField(int field, const QString& text, QChar separator)
{
    const int start = CsvFieldStart(field, text, separator);
    return text.mid(start - 1, CsvFieldLength(start, text, separator));
}

QString CsvAddField(const QString& text, const QString& value, bool includeEmpty, TCsvPadding padding,
                    QChar separator)
{
    if (value.isEmpty() && !includeEmpty)
        return text;
    if (text.isEmpty())
        return value;
    QString joined = text + separator;
    switch (padding) {
    case TCsvPadding::None:
        break;
    case TCsvPadding::Space:
        joined += QLatin1Char(' ');
        break;
    case TCsvPadding::Hyphen:
        joined += QLatin1Char('-');
        break;
    case TCsvPadding::Plus:
        joined += QLatin1Char('+');
        break;
    }
    return joined + value;
}
