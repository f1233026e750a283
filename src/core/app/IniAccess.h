#pragma once

#include <QString>
#include <QStringList>

// What one settings access can do.
enum class TIniKind {
    Keys = 0,         // keys of a section into the list
    SectionLines = 1, // "key=value" lines of a section into the list
    Bool = 2,
    Integer = 3,
    String = 4,
    EraseSection = 5,
    SectionExists = 6, // into boolean
    Sections = 7,      // names of all sections into the list
    KeyExists = 8,     // into boolean
};

struct TIniOutput
{
    QString text;
    bool boolean = false;
    int integer = 0;
    QStringList list;
};

// One access: creates the file's folder when missing, opens the file, performs one operation and
// closes it. `value` is the default of a read or the new value of a write ("1"/"0" for a Boolean,
// digits for an integer). An error is never raised to the caller: it is shown when `showErrors`
// is set, and the access gives false. A failed read leaves the output as it was.
bool IniAccess(const QString& file, const QString& section, const QString& key, const QString& value,
               bool read, TIniKind kind, TIniOutput& output, bool showErrors);

bool IniReadBool(const QString& file, const QString& section, const QString& key, bool defaultValue,
                 bool showErrors);
void IniReadString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue, bool showErrors, QString& output);
// Writes give false when the value could not be stored.
bool IniWriteBool(const QString& file, const QString& section, const QString& key, bool value,
                  bool showErrors);
bool IniWriteString(const QString& file, const QString& section, const QString& key, const QString& value,
                    bool showErrors);

// The section every setting of the program lives in.
inline const QString IniSection = QStringLiteral("Application");
