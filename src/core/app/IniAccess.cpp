#include "IniAccess.h"

#include "IniFile.h"
#include "Messages.h"
#include "platform/FileSnapshot.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace {

// Windows reads integers as decimal or as "0x"/"$" hexadecimal; anything else gives the default.
int ParseInteger(const QString& text, int defaultValue)
{
    const QString t = text.trimmed();
    bool ok = false;
    int value = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toInt(&ok, 16);
    else if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toInt(&ok, 16);
    else
        value = t.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

// The file as last read and parsed: some settings are read for every request to HMRC.
class TReadCache
{
public:
    bool load(const QString& path, TIniFile& ini, QString& error)
    {
        std::lock_guard lock(m_mutex);
        QByteArray bytes;
        switch (m_file.read(path, bytes, &error)) {
        case TFileSnapshot::TResult::Missing:
        case TFileSnapshot::TResult::Failed:
            return ini.load(path, &error); // an empty file, or the reason it cannot be read
        case TFileSnapshot::TResult::Changed:
            m_ini.loadBytes(bytes);
            break;
        case TFileSnapshot::TResult::Unchanged:
            break;
        }
        ini = m_ini;
        return true;
    }

private:
    std::mutex m_mutex;
    TFileSnapshot m_file;
    TIniFile m_ini;
};

TReadCache& ReadCache()
{
    static TReadCache cache;
    return cache;
}

bool Perform(const QString& file, const QString& section, const QString& key, const QString& value, bool read,
             TIniKind kind, TIniOutput& output, QString& error)
{
    const QString folder = QFileInfo(file).absolutePath();
    // Looked at first: making a folder that exists costs a failed system call every time.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        error = QStringLiteral("Unable to create the folder \"%1\".").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const bool writes =
        !read && (kind == TIniKind::Bool || kind == TIniKind::Integer || kind == TIniKind::String);
    TIniFile ini;
    const bool loaded = writes || kind == TIniKind::EraseSection ? ini.load(file, &error)
                                                                 : ReadCache().load(file, ini, error);
    if (!loaded)
        return false;

    switch (kind) {
    case TIniKind::Keys:
        output.list = ini.keys(section);
        break;
    case TIniKind::SectionLines:
        output.list = ini.sectionLines(section);
        break;
    case TIniKind::Bool:
    case TIniKind::Integer:
        if (read) {
            const int fallback = ParseInteger(value, 0);
            const std::optional<QString> stored = ini.value(section, key);
            const int number = stored ? ParseInteger(*stored, fallback) : fallback;
            if (kind == TIniKind::Bool)
                output.boolean = number != 0;
            else
                output.integer = number;
        } else {
            const QString text =
                kind == TIniKind::Bool
                    ? QString(ParseInteger(value, 0) != 0 ? QStringLiteral("1") : QStringLiteral("0"))
                    : QString::number(ParseInteger(value, 0));
            ini.setValue(section, key, text);
        }
        break;
    case TIniKind::String:
        if (read) {
            output.text = ini.value(section, key).value_or(value);
        } else if (!ini.setValue(section, key, value)) {
            error = QStringLiteral("The value of \"%1\" cannot hold a line break.").arg(key);
            return false;
        }
        break;
    case TIniKind::EraseSection:
        if (!read) {
            ini.eraseSection(section);
            return ini.save(file, &error);
        }
        break;
    case TIniKind::SectionExists:
        output.boolean = ini.hasSection(section);
        break;
    case TIniKind::Sections:
        output.list = ini.sections();
        break;
    case TIniKind::KeyExists:
        output.boolean = ini.hasKey(section, key);
        break;
    }
    return !writes || ini.save(file, &error);
}

} // namespace

bool IniAccess(const QString& file, const QString& section, const QString& key, const QString& value,
               bool read, TIniKind kind, TIniOutput& output, bool showErrors)
{
    QString error;
    TIniOutput result = output;
    if (Perform(file, section, key, value, read, kind, result, error)) {
        output = result;
        return true;
    }
    if (showErrors)
        ShowMessageBox(error, TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok);
    return false;
}

bool IniReadBool(const QString& file, const QString& section, const QString& key, bool defaultValue,
                 bool showErrors)
{
    TIniOutput output;
    output.boolean = defaultValue; // what a failed read gives
    IniAccess(file, section, key, defaultValue ? QStringLiteral("1") : QStringLiteral("0"), true,
              TIniKind::Bool, output, showErrors);
    return output.boolean;
}

void IniReadString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue, bool showErrors, QString& output)
{
    TIniOutput result;
    result.text = output;
    IniAccess(file, section, key, defaultValue, true, TIniKind::String, result, showErrors);
    output = result.text;
}

bool IniWriteBool(const QString& file, const QString& section, const QString& key, bool value,
                  bool showErrors)
{
    TIniOutput output;
    return IniAccess(file, section, key, value ? QStringLiteral("1") : QStringLiteral("0"), false,
                     TIniKind::Bool, output, showErrors);
}

bool IniWriteString(const QString& file, const QString& section, const QString& key, const QString& value,
                    bool showErrors)
{
    TIniOutput output;
    return IniAccess(file, section, key, value, false, TIniKind::String, output, showErrors);
}
