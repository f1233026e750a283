#include "Hints.h"

#include <QFile>

const QStringList& HintLines()
{
    static const QStringList lines = [] {
        QFile file(QStringLiteral(":/Hints"));
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    }();
    return lines;
}

namespace {
QStringList g_missing;
} // namespace

QString GetHint(const QString& key)
{
    for (const QString& line : HintLines()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    if (!key.isEmpty() && !g_missing.contains(key))
        g_missing.append(key);
    return QString();
}

QStringList MissingHintKeys()
{
    return g_missing;
}

void ClearMissingHintKeys()
{
    g_missing.clear();
}
