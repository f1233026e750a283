/*
 * Exercises the INI layer on the session's App.ini. It covers exact round trips of values,
 * creating the folder and file lazily, reading booleans, and keeping a foreign file's layout,
 * encoding and line ends byte for byte. It also covers seeing changes made by other programs at
 * once, each kind of IniAccess request, and error reporting. IniReadString, IniWriteString,
 * IniReadBool and IniWriteBool are used alongside the general IniAccess, which takes a TIniKind
 * and fills a TIniOutput. The fixture's SetUp gives each test a fresh data folder, and
 * TScriptedPrompts records any prompt a failure raises.
 */
#include "app/Global.h"
#include "app/IniAccess.h"
#include "app/IniFile.h"
#include "platform/SafeFile.h"
#include "support/Files.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Puts a new file in the old one's place, as the program saves.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // WriteFileAtomically reports success as a bool, and the assertion turns a failed setup write
    // into a test failure.
    ASSERT_TRUE(WriteFileAtomically(path, bytes));
}

class IniAccessTest : public ::testing::Test
{
protected:
    void SetUp() override { FreshDataFolder(); }
    // Reads with errors not shown. value starts empty, so a read that fails, and so leaves value
    // untouched, comes back empty rather than as the fallback.
    QString read(const QString& key, const QString& fallback = QString())
    {
        QString value;
        IniReadString(TestSession().Paths().AppIniFile, IniSection, key, fallback, false, value);
        return value;
    }
};

} // namespace

TEST_F(IniAccessTest, ValuesReadBackUnchanged)
{
    // The values are chosen to catch mistakes an INI reader can make: backslashes, '=' inside the
    // value, quotes that could be stripped, leading and trailing spaces, a lone space, and
    // non-ASCII text including a character beyond 16 bits. They also include text that looks like
    // a comment or a section header, a tab, and the empty string. Each must read back exactly, and
    // the empty one must not turn into "default".
    const QStringList values = {
        QStringLiteral("C:\\Users\\Ann\\Quillon Data\\"),
        QStringLiteral("/srv/share/quillon"),
        QStringLiteral("Smith, Jones & Co."),
        QStringLiteral("a=b=c"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"),
        QStringLiteral("\"half"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral(" "),
        QStringLiteral("Café Zoë £100 \u20AC \U0001F600"),
        QStringLiteral("; not a comment"),
        QStringLiteral("[not a section]"),
        QStringLiteral("tab\tinside"),
        QString(),
    };
    for (const QString& value : values) {
        EXPECT_TRUE(IniWriteString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Client"),
                                   value, true))
            << qPrintable(value);
        EXPECT_EQ(read(QStringLiteral("Client"), QStringLiteral("default")), value) << qPrintable(value);
    }
}

TEST_F(IniAccessTest, FirstAccessCreatesTheFolderAndFirstWriteTheFile)
{
    // With the whole folder gone, even a read must recreate it. The file waits for the first
    // write, which uses CRLF line ends and the section header "[Application]".
    QDir(TestSession().Paths().DefaultDataFolder).removeRecursively();
    read(QStringLiteral("Email"));
    EXPECT_TRUE(QFileInfo(TestSession().Paths().DefaultDataFolder).isDir());
    EXPECT_FALSE(QFileInfo::exists(TestSession().Paths().AppIniFile));
    IniWriteString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Email"),
                   QStringLiteral("a@b.uk"), true);
    EXPECT_EQ(ReadAll(TestSession().Paths().AppIniFile), QByteArray("[Application]\r\nEmail=a@b.uk\r\n"));
}

TEST_F(IniAccessTest, BooleansAreOneAndZero)
{
    const QString key = QStringLiteral("NoSSPreviewInfo");
    IniWriteBool(TestSession().Paths().AppIniFile, IniSection, key, true, true);
    EXPECT_EQ(read(key), QStringLiteral("1"));
    IniWriteBool(TestSession().Paths().AppIniFile, IniSection, key, false, true);
    EXPECT_EQ(read(key), QStringLiteral("0"));

    // Stored text maps to a boolean as these cases show. Any nonzero integer is true, including
    // "-1" and hex "0x10", and spaces around the number are ignored. Non-numeric text such as
    // "yes" gives the default either way, and so does the empty value here.
    const struct
    {
        const char* stored;
        bool defaultValue;
        bool expected;
    } cases[] = {{"2", false, true}, {"0", true, false},  {"yes", false, false}, {"yes", true, true},
                 {"", true, true},   {"-1", false, true}, {"0x10", false, true}, {" 1 ", false, true}};
    for (const auto& c : cases) {
        IniWriteString(TestSession().Paths().AppIniFile, IniSection, key, QString::fromLatin1(c.stored),
                       true);
        EXPECT_EQ(IniReadBool(TestSession().Paths().AppIniFile, IniSection, key, c.defaultValue, false),
                  c.expected)
            << c.stored;
    }
}

TEST_F(IniAccessTest, AWindowsFileKeepsEverythingItHolds)
{
    // A Windows-style file with a lower-case section name, spaces around '=', a '#' comment, blank
    // lines and other sections. Reads match names whatever their case and trim around '=', as the
    // lookups of "data" and "ShowHints" show.
    const QByteArray original = "; written by the Windows program\r\n"
                                "[Window]\r\n"
                                "Left=10\r\n"
                                "\r\n"
                                "[application]\r\n"
                                "Data=\\\\server\\share\\Quillon\r\n"
                                "ShowHints = 0\r\n"
                                "# a comment\r\n"
                                "Email=old@example.com\r\n"
                                "\r\n"
                                "[Other]\r\n"
                                "Key=Value\r\n";
    WriteBytes(TestSession().Paths().AppIniFile, original);
    EXPECT_EQ(read(QStringLiteral("data")), QStringLiteral("\\\\server\\share\\Quillon"));
    EXPECT_FALSE(
        IniReadBool(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("ShowHints"), true, false));

    // Changing an existing key rewrites only that value. Comments, blank lines and the other
    // sections stay byte for byte.
    IniWriteString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Email"),
                   QStringLiteral("new@example.com"), true);
    QByteArray expected = original;
    expected.replace("Email=old@example.com", "Email=new@example.com");
    EXPECT_EQ(ReadAll(TestSession().Paths().AppIniFile), expected);

    IniWriteString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Client"),
                   QStringLiteral("Acme"), true);
    expected.replace("Email=new@example.com\r\n", "Email=new@example.com\r\nClient=Acme\r\n");
    EXPECT_EQ(ReadAll(TestSession().Paths().AppIniFile), expected)
        << "a new key goes after the section's last entry";
}

TEST_F(IniAccessTest, EncodingAndLineEndsOfAnExistingFileAreKept)
{
    // UTF-16 with a mark, as Windows writes Unicode INI files.
    const QString text = QStringLiteral("[Application]\r\nClient=Zoë\r\n");
    // Builds UTF-16 by hand: the FF FE mark, then each QChar's two bytes in host order, which
    // matches the mark on a little-endian host.
    QByteArray utf16("\xFF\xFE");
    for (QChar c : text)
        utf16 += QByteArray(reinterpret_cast<const char*>(&c), 2);
    WriteBytes(TestSession().Paths().AppIniFile, utf16);
    EXPECT_EQ(read(QStringLiteral("Client")), QStringLiteral("Zoë"));
    IniWriteString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Client"),
                   QStringLiteral("Zoë Ltd"), true);
    // After the rewrite the file must still start with the mark and with '[' and 'A' as two-byte
    // units, so the encoding was kept.
    EXPECT_TRUE(ReadAll(TestSession().Paths().AppIniFile).startsWith(QByteArray("\xFF\xFE[\0A\0", 6)));
    EXPECT_EQ(read(QStringLiteral("Client")), QStringLiteral("Zoë Ltd"));

    // A Windows code page file: "£" is the single byte A3.
    WriteBytes(TestSession().Paths().AppIniFile, "[Application]\nClient=\xA3 Traders\n");
    EXPECT_EQ(read(QStringLiteral("Client")), QStringLiteral("£ Traders"));
    IniWriteString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Email"),
                   QStringLiteral("x@y.uk"), true);
    // This file has no mark and bare LF line ends. The new key is added with LF, and byte A3 is
    // written back as it was, not turned into UTF-8.
    EXPECT_EQ(ReadAll(TestSession().Paths().AppIniFile),
              QByteArray("[Application]\nClient=\xA3 Traders\nEmail=x@y.uk\n"));
}

TEST_F(IniAccessTest, DeletingTheFileWhileRunningIsHarmless)
{
    IniWriteString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Email"),
                   QStringLiteral("a@b.uk"), true);
    // The file is removed behind the layer's back. The read must give the fallback rather than the
    // value written before, and the next write must create the file anew.
    QFile::remove(TestSession().Paths().AppIniFile);
    EXPECT_EQ(read(QStringLiteral("Email"), QStringLiteral("none")), QStringLiteral("none"));
    IniWriteString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Email"),
                   QStringLiteral("c@d.uk"), true);
    EXPECT_EQ(read(QStringLiteral("Email")), QStringLiteral("c@d.uk"));
}

TEST_F(IniAccessTest, ChangesByOtherProgramsAreSeenAtOnce)
{
    const QByteArray head = "[" + IniSection.toLatin1() + "]\r\nEmail=";
    const auto rewriteInPlace = [&](const char* email) {
        // The same inode and length, within the same timestamp tick.
        ASSERT_TRUE(WriteAll(TestSession().Paths().AppIniFile, head + email + "\r\n"));
    };
    // Every email used is the same length, so the in-place rewrites leave the file's size
    // unchanged between reads.
    WriteBytes(TestSession().Paths().AppIniFile, head + "a@example.com\r\n");
    EXPECT_EQ(read(QStringLiteral("Email")), QStringLiteral("a@example.com"));
    for (const char* email : {"b@example.com", "c@example.com"}) {
        rewriteInPlace(email);
        EXPECT_EQ(read(QStringLiteral("Email")), QString::fromLatin1(email));
    }
    WriteBytes(TestSession().Paths().AppIniFile, head + "d@example.com\r\n");
    EXPECT_EQ(read(QStringLiteral("Email")), QStringLiteral("d@example.com"));
    // Written with the last flag false, and the read straight after must still see the new value.
    IniWriteString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Email"),
                   QStringLiteral("e@example.com"), false);
    EXPECT_EQ(read(QStringLiteral("Email")), QStringLiteral("e@example.com"));
    // A file unchanged for a while is taken without reading; a change to it is still seen.
    QThread::sleep(3);
    EXPECT_EQ(read(QStringLiteral("Email")), QStringLiteral("e@example.com"));
    rewriteInPlace("f@example.com");
    EXPECT_EQ(read(QStringLiteral("Email")), QStringLiteral("f@example.com"));
}

TEST_F(IniAccessTest, AllKindsOfAccess)
{
    WriteBytes(TestSession().Paths().AppIniFile, "[Application]\r\nA=1\r\nB=two\r\n[Second]\r\nC=3\r\n");
    // One TIniOutput is reused. list is checked after Keys, SectionLines and Sections, integer
    // after Integer, and boolean after the Exists kinds.
    TIniOutput out;
    IniAccess(TestSession().Paths().AppIniFile, IniSection, QString(), QString(), true, TIniKind::Keys, out,
              false);
    EXPECT_EQ(out.list, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    IniAccess(TestSession().Paths().AppIniFile, IniSection, QString(), QString(), true,
              TIniKind::SectionLines, out, false);
    EXPECT_EQ(out.list, (QStringList{QStringLiteral("A=1"), QStringLiteral("B=two")}));
    IniAccess(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("A"), QStringLiteral("7"), true,
              TIniKind::Integer, out, false);
    EXPECT_EQ(out.integer, 1);
    // A key that is missing gives the default text read as an integer, 7.
    IniAccess(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Z"), QStringLiteral("7"), true,
              TIniKind::Integer, out, false);
    EXPECT_EQ(out.integer, 7);
    // The write adds N after B in Application. Erasing Second then removes its header and every
    // line under it, as the bytes checked below show.
    IniAccess(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("N"), QStringLiteral("42"), false,
              TIniKind::Integer, out, true);
    IniAccess(TestSession().Paths().AppIniFile, QString(), QString(), QString(), true, TIniKind::Sections,
              out, false);
    EXPECT_EQ(out.list, (QStringList{QStringLiteral("Application"), QStringLiteral("Second")}));
    // "second" finds "Second" and "b" finds key "B": section and key names are matched whatever
    // their case.
    IniAccess(TestSession().Paths().AppIniFile, QStringLiteral("second"), QString(), QString(), true,
              TIniKind::SectionExists, out, false);
    EXPECT_TRUE(out.boolean);
    IniAccess(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("b"), QString(), true,
              TIniKind::KeyExists, out, false);
    EXPECT_TRUE(out.boolean);
    IniAccess(TestSession().Paths().AppIniFile, QStringLiteral("Second"), QString(), QString(), false,
              TIniKind::EraseSection, out, true);
    EXPECT_EQ(ReadAll(TestSession().Paths().AppIniFile),
              QByteArray("[Application]\r\nA=1\r\nB=two\r\nN=42\r\n"));
    IniAccess(TestSession().Paths().AppIniFile, QStringLiteral("Second"), QString(), QString(), true,
              TIniKind::SectionExists, out, false);
    EXPECT_FALSE(out.boolean);
}

TEST_F(IniAccessTest, FailuresAreFlaggedAndShownOnlyWhenAsked)
{
    TScriptedPrompts prompts;
    // A folder where the file should be: it can be neither read nor written, even by root.
    QDir().mkpath(TestSession().Paths().AppIniFile);
    // value is preset so the check can tell that a failed read leaves it untouched instead of
    // setting the fallback.
    QString value = QStringLiteral("kept");
    IniReadString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Email"),
                  QStringLiteral("default"), false, value);
    EXPECT_EQ(value, QStringLiteral("kept"));
    TIniOutput out;
    EXPECT_FALSE(IniAccess(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Email"), QString(),
                           true, TIniKind::String, out, false));
    EXPECT_TRUE(prompts.prompts.isEmpty());

    // This write is the only call here that asks for errors to be shown, so exactly one error
    // prompt with the standard caption is expected.
    EXPECT_FALSE(IniWriteString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Email"),
                                QStringLiteral("x"), true));
    ASSERT_EQ(prompts.prompts.size(), 1);
    EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("error"));
    EXPECT_EQ(prompts.prompts[0].caption, QStringLiteral("Error"));
    EXPECT_FALSE(prompts.prompts[0].text.isEmpty());

    // Once the folder is gone the same path reads successfully, so an earlier failure does not
    // stick to it.
    QDir(TestSession().Paths().AppIniFile).removeRecursively();
    EXPECT_TRUE(IniAccess(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Email"), QString(),
                          true, TIniKind::String, out, false))
        << "the file can be read again";
}

TEST_F(IniAccessTest, ALineBreakCannotBeStored)
{
    TScriptedPrompts prompts;
    // A CR in the value would break it over two lines on disk, so the write is refused with a
    // prompt. The file did not exist yet and is not created.
    EXPECT_FALSE(IniWriteString(TestSession().Paths().AppIniFile, IniSection, QStringLiteral("Client"),
                                QStringLiteral("two\rlines"), true));
    EXPECT_EQ(prompts.prompts.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(TestSession().Paths().AppIniFile));
}
