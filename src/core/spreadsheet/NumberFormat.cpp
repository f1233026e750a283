#include "NumberFormat.h"

#include "DateSerial.h"
#include "DecimalDigits.h"
#include "FormatCode.h"

#include <QStringList>
#include <cmath>
#include <string>

namespace {

using Tokens = QList<TFormatToken>;

// What Excel shows for a value it cannot show in the format (negative dates, overflow).
const QString kOverflow = QStringLiteral("########");

QString Latin(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString PadNumber(long long value, int width)
{
    QString text = QString::number(value);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), u'0'));
    return text;
}

// ---- General ---------------------------------------------------------------------------------

QString Scientific(TDecimalDigits digits, int significant)
{
    digits.roundToSignificant(significant);
    const int exponent = digits.exponent();
    digits.shift(-exponent);
    QString text = Latin(digits.integerDigits());
    if (digits.fractionLength() > 0)
        text += u'.' + Latin(digits.fractionDigits(digits.fractionLength()));
    text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    return text + PadNumber(std::abs(exponent), 2);
}

QString Plain(const TDecimalDigits& digits)
{
    QString text = Latin(digits.integerDigits());
    if (text.isEmpty())
        text = QStringLiteral("0");
    if (digits.fractionLength() > 0)
        text += u'.' + Latin(digits.fractionDigits(digits.fractionLength()));
    return text;
}

// Excel's General in a standard-width column: at most 11 characters (the minus sign aside), as many
// decimals as fit, no trailing zeros; scientific with 6 significant digits when the number is too
// large or too small for that.
QString GeneralAbs(double value)
{
    TDecimalDigits digits = TDecimalDigits::FromDouble(value);
    if (digits.isZero())
        return QStringLiteral("0");
    const int exponent = digits.exponent();
    if (exponent >= 11 || exponent <= -10)
        return Scientific(digits, 6);
    TDecimalDigits plain = digits;
    if (exponent >= -4) {
        plain.roundToPlaces(std::max(9 - std::max(exponent, 0), 0));
        if (plain.integerDigits().size() > 11)
            return Scientific(digits, 6);
        return Plain(plain);
    }
    plain.roundToPlaces(12);
    if (plain.fractionLength() > 9)
        return Scientific(digits, 6);
    return Plain(plain);
}

QString GeneralText(double value)
{
    return value < 0 ? u'-' + GeneralAbs(-value) : GeneralAbs(value);
}

// ---- Numbers ---------------------------------------------------------------------------------

enum class TCommaRole { Literal, Grouping, Scaling };

// The text each integer placeholder shows: digits fill from the right, the first placeholder
// takes any extra leading digits; '0' pads with zeros, '?' with spaces, '#' with nothing.
QStringList IntegerPlaceholderTexts(const QList<QChar>& placeholders, const std::string& digits,
                                    bool grouping)
{
    const qsizetype count = placeholders.size();
    QStringList texts(count);
    qsizetype used = 0; // digits taken from the right so far
    int position = 0;   // place of the next character from the right, for thousands separators
    auto put = [&](QString& text, QChar c) {
        if (grouping && position > 0 && position % 3 == 0)
            text.prepend(c == u' ' ? u' ' : u',');
        text.prepend(c);
        ++position;
    };
    const qsizetype length = static_cast<qsizetype>(digits.size());
    for (qsizetype i = count - 1; i >= 0; --i) {
        QString& text = texts[i];
        if (used < length) {
            const qsizetype take = i == 0 ? length - used : 1;
            for (qsizetype k = 0; k < take; ++k)
                put(text, QChar::fromLatin1(digits[static_cast<std::size_t>(length - 1 - used - k)]));
            used += take;
        } else if (placeholders[i] == u'0') {
            put(text, u'0');
        } else if (placeholders[i] == u'?') {
            put(text, u' ');
        }
    }
    return texts;
}

// The text each decimal placeholder shows: trailing zeros vanish under '#' and turn into spaces
// under '?'.
QStringList FractionPlaceholderTexts(const QList<QChar>& placeholders, const std::string& digits)
{
    QStringList texts;
    for (qsizetype i = 0; i < placeholders.size(); ++i)
        texts << QString(QChar::fromLatin1(digits[static_cast<std::size_t>(i)]));
    for (qsizetype i = placeholders.size() - 1; i >= 0; --i) {
        if (placeholders[i] == u'0' || texts[i] != u"0")
            break;
        texts[i] = placeholders[i] == u'?' ? QStringLiteral(" ") : QString();
    }
    return texts;
}

QString LiteralOf(const TFormatToken& token)
{
    return token.kind == TFormatTokenKind::Literal ? token.text : token.raw;
}

// Best fraction num/den of x (0 <= x) with den <= maxDenominator, by continued fractions.
void ApproximateFraction(double x, long long maxDenominator, long long& numerator, long long& denominator)
{
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double rest = x;
    for (int step = 0; step < 64; ++step) {
        const double whole = std::floor(rest);
        if (whole > 1e15)
            break;
        const long long a = static_cast<long long>(whole);
        if (q1 > 0 && a > (maxDenominator - q0) / q1) {
            // The best semiconvergent within the limit may beat the last convergent.
            const long long k = (maxDenominator - q0) / q1;
            const long long ps = p0 + k * p1, qs = q0 + k * q1;
            if (qs > 0 && std::fabs(x - double(ps) / double(qs)) < std::fabs(x - double(p1) / double(q1))) {
                p1 = ps;
                q1 = qs;
            }
            break;
        }
        const long long q2 = a * q1 + q0;
        const long long p2 = a * p1 + p0;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        const double fraction = rest - whole;
        if (fraction < 1e-12)
            break;
        rest = 1 / fraction;
    }
    if (q1 <= 0) {
        numerator = 0;
        denominator = 1;
        return;
    }
    numerator = p1;
    denominator = q1;
}

struct TFractionLayout
{
    qsizetype numeratorStart = -1; // first numerator placeholder
    qsizetype slash = -1;
    qsizetype denominatorEnd = -1; // one past the denominator
    long long fixedDenominator = 0;
};

bool FindFraction(const Tokens& tokens, TFractionLayout& layout)
{
    for (qsizetype s = 0; s < tokens.size(); ++s) {
        if (tokens[s].kind != TFormatTokenKind::Slash)
            continue;
        qsizetype start = s;
        while (start > 0 && tokens[start - 1].kind == TFormatTokenKind::Digit)
            --start;
        qsizetype end = s + 1;
        QString denominator;
        while (end < tokens.size() &&
               (tokens[end].kind == TFormatTokenKind::Digit ||
                (tokens[end].kind == TFormatTokenKind::Literal && tokens[end].text.size() == 1 &&
                 tokens[end].text[0].isDigit() && tokens[end].raw.size() == 1))) {
            denominator += tokens[end].raw;
            ++end;
        }
        if (start == s || end == s + 1)
            continue;
        layout.numeratorStart = start;
        layout.slash = s;
        layout.denominatorEnd = end;
        bool fixed = false;
        for (QChar c : denominator)
            if (c >= u'1' && c <= u'9')
                fixed = true;
        if (fixed) {
            bool ok = false;
            const long long value = denominator.left(9).toLongLong(&ok);
            layout.fixedDenominator = ok && value > 0 ? value : 1;
        }
        return true;
    }
    return false;
}

QString RenderFraction(const Tokens& tokens, const TFractionLayout& layout, double value)
{
    QList<QChar> wholePlaceholders, numeratorPlaceholders, denominatorPlaceholders;
    for (qsizetype i = 0; i < layout.numeratorStart; ++i)
        if (tokens[i].kind == TFormatTokenKind::Digit)
            wholePlaceholders << tokens[i].ch;
    for (qsizetype i = layout.numeratorStart; i < layout.slash; ++i)
        numeratorPlaceholders << tokens[i].ch;
    for (qsizetype i = layout.slash + 1; i < layout.denominatorEnd; ++i)
        denominatorPlaceholders << tokens[i].raw[0];
    const bool hasWhole = !wholePlaceholders.isEmpty();

    double whole = 0;
    double numerator = 0; // as a double: an improper fraction of a large number may not fit an integer
    long long denominator = 1;
    if (value >= 1e15) {
        // No fraction is left at this size.
        (hasWhole ? whole : numerator) = std::round(value);
    } else if (layout.fixedDenominator > 0) {
        denominator = layout.fixedDenominator;
        const double scaled = std::round(value * double(denominator));
        if (hasWhole) {
            whole = std::floor(scaled / double(denominator));
            numerator = std::max(scaled - whole * double(denominator), 0.0);
        } else {
            numerator = scaled;
        }
    } else {
        const int places = static_cast<int>(std::min<qsizetype>(denominatorPlaceholders.size(), 7));
        long long maxDenominator = 1;
        for (int i = 0; i < places; ++i)
            maxDenominator *= 10;
        whole = std::floor(value);
        long long approximateNumerator = 0;
        ApproximateFraction(value - whole, maxDenominator - 1, approximateNumerator, denominator);
        numerator = double(approximateNumerator);
        if (approximateNumerator >= denominator) {
            whole += 1;
            numerator = 0;
        }
        if (numerator == 0)
            denominator = 1;
        if (!hasWhole) {
            numerator += whole * double(denominator);
            whole = 0;
        }
    }

    const bool blankFraction = hasWhole && numerator == 0;
    const std::string wholeDigits = (whole < 1 && numerator == 0)
                                        ? std::string(1, '0')
                                        : TDecimalDigits::FromDouble(whole).integerDigits();
    const QStringList wholeTexts = IntegerPlaceholderTexts(wholePlaceholders, wholeDigits, false);

    QString numeratorText =
        numerator < 1 ? QStringLiteral("0") : Latin(TDecimalDigits::FromDouble(numerator).integerDigits());
    for (qsizetype i = numeratorPlaceholders.size() - numeratorText.size() - 1; i >= 0; --i)
        if (numeratorPlaceholders[i] != u'#')
            numeratorText.prepend(numeratorPlaceholders[i] == u'0' ? u'0' : u' ');
    QString denominatorText = QString::number(denominator);
    if (layout.fixedDenominator == 0) {
        for (qsizetype i = denominatorText.size(); i < denominatorPlaceholders.size(); ++i) {
            if (denominatorPlaceholders[i] == u'?')
                denominatorText.append(u' ');
            else if (denominatorPlaceholders[i] == u'0')
                denominatorText.prepend(u'0');
        }
    }

    QString out;
    qsizetype wholeIndex = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TFormatToken& token = tokens[i];
        if (i < layout.numeratorStart && token.kind == TFormatTokenKind::Digit) {
            out += wholeTexts[wholeIndex++];
        } else if (i == layout.numeratorStart) {
            const QString fraction = numeratorText + u'/' + denominatorText;
            out += blankFraction ? QString(fraction.size(), u' ') : fraction;
            i = layout.denominatorEnd - 1;
        } else if (token.kind == TFormatTokenKind::Digit || token.kind == TFormatTokenKind::Comma) {
            // placeholders after the fraction show nothing
        } else if (token.kind != TFormatTokenKind::TextValue) {
            out += LiteralOf(token);
        }
    }
    return out;
}

QString RenderNumber(const Tokens& tokens, double value)
{
    int percents = 0;
    qsizetype exponentAt = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == TFormatTokenKind::Percent)
            ++percents;
        else if (tokens[i].kind == TFormatTokenKind::Exponent && exponentAt < 0)
            exponentAt = i;
    }
    TDecimalDigits digits = TDecimalDigits::FromDouble(value);
    digits.shift(2 * std::min(percents, 100));

    TFractionLayout fraction;
    if (exponentAt < 0 && FindFraction(tokens, fraction))
        return RenderFraction(tokens, fraction, digits.toDouble());

    const qsizetype mantissaEnd = exponentAt < 0 ? tokens.size() : exponentAt;
    qsizetype pointAt = -1;
    for (qsizetype i = 0; i < mantissaEnd && pointAt < 0; ++i)
        if (tokens[i].kind == TFormatTokenKind::Point)
            pointAt = i;
    const qsizetype integerEnd = pointAt < 0 ? mantissaEnd : pointAt;

    QList<QChar> integerPlaceholders, fractionPlaceholders;
    qsizetype lastPlaceholder = -1, firstPlaceholder = -1, lastIntegerPlaceholder = -1;
    for (qsizetype i = 0; i < mantissaEnd; ++i) {
        if (tokens[i].kind != TFormatTokenKind::Digit)
            continue;
        (i < integerEnd ? integerPlaceholders : fractionPlaceholders) << tokens[i].ch;
        if (firstPlaceholder < 0)
            firstPlaceholder = i;
        lastPlaceholder = i;
        if (i < integerEnd)
            lastIntegerPlaceholder = i;
    }

    // Commas right after the last placeholder (or just before the decimal point) divide by 1000;
    // a comma between integer placeholders asks for thousands separators.
    QList<TCommaRole> commaRoles(tokens.size(), TCommaRole::Literal);
    int scaling = 0;
    bool grouping = false;
    for (qsizetype i = lastPlaceholder + 1; lastPlaceholder >= 0 && i < mantissaEnd; ++i) {
        if (tokens[i].kind != TFormatTokenKind::Comma)
            break;
        commaRoles[i] = TCommaRole::Scaling;
        ++scaling;
    }
    for (qsizetype i = lastIntegerPlaceholder + 1; lastIntegerPlaceholder >= 0 && pointAt >= 0 && i < pointAt;
         ++i) {
        if (tokens[i].kind != TFormatTokenKind::Comma)
            break;
        if (commaRoles[i] != TCommaRole::Scaling) {
            commaRoles[i] = TCommaRole::Scaling;
            ++scaling;
        }
    }
    for (qsizetype i = firstPlaceholder + 1; firstPlaceholder >= 0 && i < lastIntegerPlaceholder; ++i) {
        if (tokens[i].kind == TFormatTokenKind::Comma && commaRoles[i] == TCommaRole::Literal) {
            commaRoles[i] = TCommaRole::Grouping;
            grouping = true;
        }
    }
    digits.shift(-3 * std::min(scaling, 200));

    const int decimals = static_cast<int>(fractionPlaceholders.size());
    QString exponentText;
    if (exponentAt >= 0) {
        int exponentDigits = 0;
        for (qsizetype i = exponentAt + 1; i < tokens.size(); ++i)
            if (tokens[i].kind == TFormatTokenKind::Digit)
                ++exponentDigits;
        const int integers = static_cast<int>(integerPlaceholders.size());
        const bool engineering = integers > 1 && integerPlaceholders.contains(u'#');
        int shown = 0;
        if (!digits.isZero()) {
            const TDecimalDigits original = digits;
            int leading = original.exponent();
            for (int attempt = 0; attempt < 3; ++attempt) {
                shown = engineering ? leading - (((leading % integers) + integers) % integers)
                                    : leading - (std::max(integers, 1) - 1);
                digits = original;
                digits.shift(-shown);
                digits.roundToPlaces(decimals);
                if (static_cast<int>(digits.integerDigits().size()) <= leading - shown + 1)
                    break;
                ++leading;
            }
        }
        exponentText = tokens[exponentAt].raw.left(1);
        if (shown < 0)
            exponentText += u'-';
        else if (tokens[exponentAt].raw.endsWith(u'+'))
            exponentText += u'+';
        exponentText += PadNumber(std::abs(shown), std::max(exponentDigits, 1));
    } else {
        digits.roundToPlaces(decimals);
    }

    const std::string integerDigits = digits.integerDigits();
    const QStringList integerTexts = IntegerPlaceholderTexts(integerPlaceholders, integerDigits, grouping);
    const QStringList fractionTexts =
        FractionPlaceholderTexts(fractionPlaceholders, digits.fractionDigits(decimals));

    QString out;
    qsizetype integerIndex = 0, fractionIndex = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TFormatToken& token = tokens[i];
        switch (token.kind) {
        case TFormatTokenKind::Digit:
            if (i < integerEnd)
                out += integerTexts[integerIndex++];
            else if (i < mantissaEnd)
                out += fractionTexts[fractionIndex++];
            break;
        case TFormatTokenKind::Point:
            // A number with no integer placeholders still shows its whole part before the point.
            if (i == pointAt && integerPlaceholders.isEmpty())
                out += Latin(integerDigits);
            out += u'.';
            break;
        case TFormatTokenKind::Comma:
            if (commaRoles[i] == TCommaRole::Literal)
                out += u',';
            break;
        case TFormatTokenKind::Exponent:
            if (i == exponentAt)
                out += exponentText;
            else
                out += token.raw;
            break;
        case TFormatTokenKind::TextValue:
            break;
        default:
            out += LiteralOf(token);
            break;
        }
    }
    return out;
}

// A section with "General" in it: the number as General shows it, with the section's literals.
QString RenderWithGeneral(const Tokens& tokens, double value)
{
    QString out;
    for (const TFormatToken& token : tokens) {
        if (token.kind == TFormatTokenKind::General)
            out += GeneralAbs(value);
        else if (token.kind != TFormatTokenKind::TextValue)
            out += LiteralOf(token);
    }
    return out;
}

// ---- Dates and times -------------------------------------------------------------------------

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

QString RenderDate(const TFormatSection& section, double value, bool date1904)
{
    int subsecondDigits = 0;
    bool showsDay = false;
    for (const TFormatToken& token : section.tokens) {
        if (token.kind != TFormatTokenKind::DatePart)
            continue;
        if (token.ch == u'f')
            subsecondDigits = std::max(subsecondDigits, token.count);
        if (token.ch == u'y' || token.ch == u'm' || token.ch == u'd')
            showsDay = true;
    }
    if (value < 0 || value >= (showsDay ? double(kMaxDateSerial + 1) : 1e9))
        return kOverflow;
    long long unit = 1;
    for (int i = 0; i < subsecondDigits; ++i)
        unit *= 10;
    // Times are rounded to the precision shown (whole seconds unless fractions of a second
    // are shown); the fields are then read off the rounded time.
    const long long units = std::llround(value * 86400.0 * double(unit));
    const long long totalSeconds = units / unit;
    const long long subsecond = units % unit;
    const long long days = totalSeconds / 86400;
    const long long secondOfDay = totalSeconds % 86400;
    if (showsDay && days > kMaxDateSerial)
        return kOverflow;
    const TSerialDate date = SerialToDate(days, date1904);
    const int hour = static_cast<int>(secondOfDay / 3600);
    const int minute = static_cast<int>(secondOfDay / 60 % 60);
    const int second = static_cast<int>(secondOfDay % 60);

    QString out;
    for (const TFormatToken& token : section.tokens) {
        if (token.kind != TFormatTokenKind::DatePart) {
            out += LiteralOf(token);
            continue;
        }
        const int count = token.count;
        switch (token.ch.unicode()) {
        case u'y':
            out += count <= 2 ? PadNumber(date.year % 100, 2) : PadNumber(date.year, 4);
            break;
        case u'm':
            if (token.elapsed)
                out += PadNumber(totalSeconds / 60, count);
            else if (count <= 2)
                out += PadNumber(date.month, count);
            else if (count == 3)
                out += QString::fromLatin1(kMonths[date.month - 1]).left(3);
            else if (count == 5)
                out += QString::fromLatin1(kMonths[date.month - 1]).left(1);
            else
                out += QString::fromLatin1(kMonths[date.month - 1]);
            break;
        case u'd':
            if (count <= 2)
                out += PadNumber(date.day, count);
            else if (count == 3)
                out += QString::fromLatin1(kWeekdays[date.weekday]).left(3);
            else
                out += QString::fromLatin1(kWeekdays[date.weekday]);
            break;
        case u'h':
            if (token.elapsed)
                out += PadNumber(totalSeconds / 3600, count);
            else if (section.hasAmPm)
                out += PadNumber(hour % 12 == 0 ? 12 : hour % 12, std::min(count, 2));
            else
                out += PadNumber(hour, std::min(count, 2));
            break;
        case u'n':
            out += PadNumber(minute, std::min(count, 2));
            break;
        case u's':
            out += token.elapsed ? PadNumber(totalSeconds, count) : PadNumber(second, std::min(count, 2));
            break;
        case u'f':
            out += u'.' + PadNumber(subsecond, subsecondDigits).left(count);
            break;
        case u'a': {
            const qsizetype slash = token.raw.indexOf(u'/');
            out += hour < 12 ? token.raw.left(slash) : token.raw.mid(slash + 1);
            break;
        }
        default:
            out += token.raw;
            break;
        }
    }
    return out;
}

// ---- Parsing --------------------------------------------------------------------------------

// Cells of a sheet share a handful of codes: the last few parsed are kept (per thread).
QList<TFormatSection> ParsedCode(const QString& code)
{
    struct TEntry
    {
        QString code;
        QList<TFormatSection> sections;
    };
    constexpr int kEntries = 8;
    thread_local TEntry entries[kEntries];
    thread_local int next = 0;
    for (const TEntry& entry : entries)
        if (!entry.code.isNull() && entry.code == code)
            return entry.sections;
    TEntry& entry = entries[next];
    next = (next + 1) % kEntries;
    entry.code = code.isNull() ? QStringLiteral("") : code;
    entry.sections = ParseFormatCode(code);
    return entry.sections;
}

// ---- Sections --------------------------------------------------------------------------------

// How many sections are for numbers: a last section holding "@" is the text section.
qsizetype NumberSectionCount(const QList<TFormatSection>& sections)
{
    if (sections.size() == 4)
        return 3;
    if (!sections.isEmpty() && sections.last().hasText)
        return sections.size() - 1;
    return sections.size();
}

// Whether a negative number shown by this section is shown without its minus sign: the section
// is the negative one (the second of an unconditioned code, or one whose condition admits only
// numbers below zero), and so supplies its own sign or brackets.
bool SectionSuppliesSign(const TFormatSection& section, qsizetype index)
{
    switch (section.op) {
    case TConditionOp::None:
        return index == 1;
    case TConditionOp::Less:
        return section.operand <= 0;
    case TConditionOp::LessEqual:
        return section.operand < 0 || (section.operand == 0 && index == 1);
    default:
        return false;
    }
}

} // namespace

QString FormatNumber(double value, const QString& formatCode, bool date1904)
{
    if (std::isnan(value))
        return QStringLiteral("#NUM!");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("#NUM!") : QStringLiteral("-#NUM!");
    if (formatCode.size() > kMaxFormatCodeLength)
        return GeneralText(value);
    const QList<TFormatSection> sections = ParsedCode(formatCode);
    const qsizetype count = NumberSectionCount(sections);
    if (count == 0)
        return GeneralText(value);

    // Conditions written in the code replace the usual ones (first: >= 0, or > 0 when there is
    // a zero section; second: < 0); a third section takes what the first two do not.
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < std::min<qsizetype>(count, 2) && chosen < 0; ++i) {
        const TFormatSection& section = sections[i];
        bool holds;
        if (section.hasCondition())
            holds = section.conditionHolds(value);
        else if (i == 0)
            holds = count == 1 || (count == 2 ? value >= 0 : value > 0);
        else // the rest, after a conditioned first section
            holds = sections[0].hasCondition() || value < 0;
        if (holds)
            chosen = i;
    }
    if (chosen < 0)
        chosen = count >= 3 ? 2 : -1;
    if (chosen < 0) // conditions that leave the number out: shown as it is
        return GeneralText(value);
    const TFormatSection& section = sections[chosen];
    // An empty section hides its numbers; an empty code (or one of colours only) is General.
    if (section.tokens.isEmpty())
        return sections.size() > 1 ? QString() : GeneralText(value);

    const bool negative = value < 0;
    const QString sign = negative && !SectionSuppliesSign(section, chosen) ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(value);
    if (section.isDate) {
        if (negative && !date1904)
            return kOverflow;
        const QString text = RenderDate(section, magnitude, date1904);
        return text == kOverflow ? text : sign + text;
    }
    for (const TFormatToken& token : section.tokens)
        if (token.kind == TFormatTokenKind::General)
            return sign + RenderWithGeneral(section.tokens, magnitude);
    return sign + RenderNumber(section.tokens, magnitude);
}

QString FormatText(const QString& text, const QString& formatCode)
{
    if (formatCode.size() > kMaxFormatCodeLength)
        return text;
    const QList<TFormatSection> sections = ParsedCode(formatCode);
    if (sections.size() < 4 && (sections.isEmpty() || !sections.last().hasText))
        return text;
    QString out;
    for (const TFormatToken& token : sections.last().tokens)
        out += token.kind == TFormatTokenKind::TextValue ? text : LiteralOf(token);
    return out;
}

QString BuiltInFormatCode(int id)
{
    // Excel's built-in formats, with the currency, accounting and short-date ones as a UK
    // installation of Excel shows them.
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 5:
        return QStringLiteral("\"£\"#,##0;\\-\"£\"#,##0");
    case 6:
        return QStringLiteral("\"£\"#,##0;[Red]\\-\"£\"#,##0");
    case 7:
        return QStringLiteral("\"£\"#,##0.00;\\-\"£\"#,##0.00");
    case 8:
        return QStringLiteral("\"£\"#,##0.00;[Red]\\-\"£\"#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?\?/?\?");
    case 14:
        return QStringLiteral("dd/mm/yyyy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("dd/mm/yyyy hh:mm");
    // 23-36 belong to East Asian installations; elsewhere they show as General, dates or times.
    case 23:
    case 24:
    case 25:
    case 26:
        return QStringLiteral("General");
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 36:
        return QStringLiteral("dd/mm/yyyy");
    case 32:
    case 34:
        return QStringLiteral("h:mm");
    case 33:
    case 35:
        return QStringLiteral("h:mm:ss");
    // Excel's own table keeps the "_)" that ECMA-376's printed one drops, so positives leave room
    // for the bracket of the negatives.
    case 37:
        return QStringLiteral("#,##0_);(#,##0)");
    case 38:
        return QStringLiteral("#,##0_);[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00_);(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00_);[Red](#,##0.00)");
    case 41:
        return QStringLiteral("_-* #,##0_-;\\-* #,##0_-;_-* \"-\"_-;_-@_-");
    case 42:
        return QStringLiteral("_-\"£\"* #,##0_-;\\-\"£\"* #,##0_-;_-\"£\"* \"-\"_-;_-@_-");
    case 43:
        return QStringLiteral("_-* #,##0.00_-;\\-* #,##0.00_-;_-* \"-\"??_-;_-@_-");
    case 44:
        return QStringLiteral("_-\"£\"* #,##0.00_-;\\-\"£\"* #,##0.00_-;_-\"£\"* \"-\"??_-;_-@_-");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0"); // printed as "mmss.0" in ECMA-376; Excel shows the colon
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return QString();
    }
}

bool IsDateFormat(const QString& formatCode)
{
    if (formatCode.size() > kMaxFormatCodeLength)
        return false;
    const QList<TFormatSection> sections = ParsedCode(formatCode);
    return !sections.isEmpty() && sections.first().isDate;
}
