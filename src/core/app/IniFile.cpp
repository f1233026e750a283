#include "IniFile.h"

#include "platform/SafeFile.h"

#include <QFileInfo>

namespace {

bool IsComment(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

bool IsQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

} // namespace

TIniFile::Line TIniFile::Classify(const QString& raw)
{
    Line line;
    line.raw = raw;
    const QString trimmed = raw.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        line.kind = Kind::Section;
        line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
    } else if (!trimmed.isEmpty() && !IsComment(trimmed)) {
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq > 0) {
            line.kind = Kind::Entry;
            line.name = trimmed.left(eq).trimmed();
        }
    }
    return line;
}

void TIniFile::parse(const QString& text)
{
    m_lines.clear();
    if (text.isEmpty())
        return;
    const qsizetype crlf = text.count(QStringLiteral("\r\n"));
    const qsizetype lf = text.count(QLatin1Char('\n')) - crlf;
    if (crlf > 0 || lf > 0)
        m_lineEnd = crlf >= lf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList raws = normalised.split(QLatin1Char('\n'));
    m_finalLineEnd = normalised.endsWith(QLatin1Char('\n'));
    if (m_finalLineEnd)
        raws.removeLast();
    for (const QString& raw : raws)
        m_lines.append(Classify(raw));
}

QString TIniFile::text() const
{
    QString out;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        out += m_lines.at(i).raw;
        if (i + 1 < m_lines.size() || m_finalLineEnd)
            out += m_lineEnd;
    }
    return out;
}

bool TIniFile::load(const QString& path, QString* error)
{
    m_lines.clear();
    m_encoding = TextEncoding::Utf8;
    m_lineEnd = QStringLiteral("\r\n");
    m_finalLineEnd = true;
    if (!QFileInfo::exists(path))
        return true;
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    loadBytes(bytes);
    return true;
}

void TIniFile::loadBytes(const QByteArray& bytes)
{
    m_lines.clear();
    m_lineEnd = QStringLiteral("\r\n");
    m_finalLineEnd = true;
    DecodedText decoded = DecodeText(bytes);
    m_encoding = decoded.encoding;
    parse(decoded.text);
}

bool TIniFile::save(const QString& path, QString* error) const
{
    return WriteFileAtomically(path, EncodeText(text(), m_encoding), error);
}

qsizetype TIniFile::findSection(const QString& section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).kind == Kind::Section &&
            m_lines.at(i).name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype TIniFile::sectionEnd(qsizetype sectionLine) const
{
    qsizetype i = sectionLine + 1;
    while (i < m_lines.size() && m_lines.at(i).kind != Kind::Section)
        ++i;
    return i;
}

qsizetype TIniFile::findKey(const QString& section, const QString& key) const
{
    // Windows reads the first section of the name only, and the first key in it.
    const qsizetype start = findSection(section);
    if (start < 0)
        return -1;
    const qsizetype end = sectionEnd(start);
    for (qsizetype i = start + 1; i < end; ++i) {
        if (m_lines.at(i).kind == Kind::Entry && m_lines.at(i).name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList TIniFile::sections() const
{
    QStringList names;
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Section)
            names.append(line.name);
    }
    return names;
}

bool TIniFile::hasSection(const QString& section) const
{
    return findSection(section) >= 0;
}

QStringList TIniFile::keys(const QString& section) const
{
    QStringList names;
    const qsizetype start = findSection(section);
    if (start < 0)
        return names;
    const qsizetype end = sectionEnd(start);
    for (qsizetype i = start + 1; i < end; ++i) {
        if (m_lines.at(i).kind == Kind::Entry)
            names.append(m_lines.at(i).name);
    }
    return names;
}

QStringList TIniFile::sectionLines(const QString& section) const
{
    QStringList lines;
    const qsizetype start = findSection(section);
    if (start < 0)
        return lines;
    const qsizetype end = sectionEnd(start);
    for (qsizetype i = start + 1; i < end; ++i) {
        if (m_lines.at(i).kind == Kind::Entry)
            lines.append(m_lines.at(i).name + QLatin1Char('=') + *value(section, m_lines.at(i).name));
    }
    return lines;
}

bool TIniFile::hasKey(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

std::optional<QString> TIniFile::value(const QString& section, const QString& key) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0)
        return std::nullopt;
    const QString& raw = m_lines.at(i).raw;
    return DecodeValue(raw.mid(raw.indexOf(QLatin1Char('=')) + 1));
}

bool TIniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return false;
    const QString encoded = EncodeValue(value);
    const qsizetype existing = findKey(section, key);
    if (existing >= 0) {
        Line& line = m_lines[existing];
        line.raw = line.name + QLatin1Char('=') + encoded;
        return true;
    }
    Line entry = Classify(key + QLatin1Char('=') + encoded);
    const qsizetype start = findSection(section);
    if (start < 0) {
        if (!m_lines.isEmpty() && !m_lines.constLast().raw.trimmed().isEmpty())
            m_lines.append(Classify(QString()));
        m_lines.append(Classify(QLatin1Char('[') + section + QLatin1Char(']')));
        m_lines.append(entry);
        m_finalLineEnd = true;
        return true;
    }
    // After the last entry of the section, before the blank lines that separate it from the next.
    qsizetype at = sectionEnd(start);
    while (at > start + 1 && m_lines.at(at - 1).kind != Kind::Entry &&
           m_lines.at(at - 1).raw.trimmed().isEmpty())
        --at;
    m_lines.insert(at, entry);
    if (at == m_lines.size() - 1)
        m_finalLineEnd = true;
    return true;
}

void TIniFile::eraseSection(const QString& section)
{
    qsizetype start;
    while ((start = findSection(section)) >= 0)
        m_lines.remove(start, sectionEnd(start) - start);
}

QString TIniFile::EncodeValue(const QString& value)
{
    const bool blankEnds = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool quotedEnds = value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back();
    if (blankEnds || quotedEnds)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

QString TIniFile::DecodeValue(const QString& raw)
{
    QString trimmed = raw.trimmed();
    if (trimmed.size() >= 2 && IsQuote(trimmed.front()) && trimmed.front() == trimmed.back())
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}
