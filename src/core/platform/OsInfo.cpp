#include "OsInfo.h"

#include "base/Error.h"
#include "platform/FileSnapshot.h"

#include <QFile>
#include <QStringList>
#include <mutex>
#include <sys/utsname.h>

namespace {

QString ReadSmallFile(const QString& path, bool& ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    // Firmware and release files are a few hundred bytes; a cap keeps a strange file harmless.
    return ok ? QString::fromUtf8(file.read(64 * 1024)) : QString();
}

QString Unquote(const QString& raw)
{
    QString value = raw.trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front()) {
        const QChar quote = value.front();
        value = value.mid(1, value.size() - 2);
        if (quote == QLatin1Char('"')) {
            QString out;
            for (qsizetype i = 0; i < value.size(); ++i) {
                if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
                    ++i;
                out += value.at(i);
            }
            value = out;
        }
    }
    return value;
}

} // namespace

QString OsReleaseValue(const QString& text, const QString& key)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(key + QLatin1Char('=')))
            return Unquote(trimmed.mid(key.size() + 1));
    }
    return QString();
}

TOSInfo ReadOSInfo()
{
    // Asked for every request to HMRC: the release file is read again only when it changes.
    static TFileSnapshot etcRelease;
    static TFileSnapshot libRelease;
    static std::mutex mutex;
    static QByteArray lastText;
    static TOSInfo lastRelease;
    QByteArray bytes;
    TFileSnapshot::TResult result = etcRelease.read(QStringLiteral("/etc/os-release"), bytes);
    if (result == TFileSnapshot::TResult::Missing || result == TFileSnapshot::TResult::Failed)
        result = libRelease.read(QStringLiteral("/usr/lib/os-release"), bytes);
    if (result == TFileSnapshot::TResult::Missing || result == TFileSnapshot::TResult::Failed)
        throw EQuillonError(QStringLiteral("The operating system information could not be read."));
    TOSInfo info;
    {
        std::lock_guard lock(mutex);
        if (bytes != lastText) {
            // Release files are a few hundred bytes; a cap keeps a strange file harmless.
            const QString text = QString::fromUtf8(bytes.left(64 * 1024));
            lastRelease.name = OsReleaseValue(text, QStringLiteral("NAME"));
            lastRelease.version = OsReleaseValue(text, QStringLiteral("VERSION_ID"));
            lastRelease.prettyName = OsReleaseValue(text, QStringLiteral("PRETTY_NAME"));
            lastText = bytes;
        }
        info = lastRelease;
    }
    utsname system{};
    if (::uname(&system) == 0) {
        // "6.1.0-18-amd64": the leading numbers.
        const QStringList parts = QString::fromLatin1(system.release).split(QLatin1Char('.'));
        int* fields[] = {&info.major, &info.minor, &info.build};
        for (qsizetype i = 0; i < parts.size() && i < 3; ++i) {
            QString digits;
            for (const QChar c : parts.at(i)) {
                if (!c.isDigit())
                    break;
                digits += c;
            }
            *fields[i] = digits.toInt();
        }
    }
    return info;
}

void GetManufacturerAndModel(QString& manufacturer, QString& model)
{
    bool vendorOk = false;
    bool productOk = false;
    const QString vendor = ReadSmallFile(QStringLiteral("/sys/class/dmi/id/sys_vendor"), vendorOk).trimmed();
    const QString product =
        ReadSmallFile(QStringLiteral("/sys/class/dmi/id/product_name"), productOk).trimmed();
    manufacturer = vendorOk && productOk ? vendor : QString();
    model = vendorOk && productOk ? product : QString();
}
