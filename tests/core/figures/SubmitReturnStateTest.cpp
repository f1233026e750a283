/*
 * Tests TSubmitReturnState, which decides from the chosen file and the user's actions what the
 * submit form allows. The file's extension and its existence set whether settings, sheet lists and
 * import are available. A nil return overrides the file. Picked or dropped files are judged as
 * take, reload, none or invalid. A submission counts as complete only after acceptance of the
 * latest attempt. Files are made in a temporary folder per test.
 */
#include "figures/SubmitReturnState.h"

#include "support/QStringPrinting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using TFileChoice = TSubmitReturnState::TFileChoice;

class SubmitReturnState : public ::testing::Test
{
protected:
    // A file of that name with some bytes in the test's folder; its path.
    QString File(const QString& AName) const
    {
        // Writes two bytes so the file exists and is not empty; EXPECT_TRUE flags a file that
        // could not be created.
        QFile file(Path(AName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n");
        return file.fileName();
    }
    // Only builds the path; nothing is created, which the absent-file cases rely on.
    QString Path(const QString& AName) const { return m_folder.filePath(AName); }

    QTemporaryDir m_folder;
};

struct TKindCase
{
    // Whether the file is created before the checks; the three flags after it are the expected
    // results.
    const char* name;
    bool made;
    bool settings, sheets, importable;
};

} // namespace

TEST_F(SubmitReturnState, TheFilesKindDecidesTheSettingsTheSheetListsAndTheImport)
{
    // A folder named like a workbook; its case expects nothing enabled.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.xlsx")));
    // Extensions match in any case: .xlsx, .xls and .xlsm enable everything; .csv and .txt are
    // importable without settings or sheets; and other kinds, absent files, the folder and an
    // empty name enable nothing.
    const TKindCase cases[] = {
        {"return.xlsx", true, true, true, true},   {"RETURN.XLS", true, true, true, true},
        {"macros.xlsm", true, true, true, true},   {"figures.csv", true, false, false, true},
        {"figures.TXT", true, false, false, true}, {"letter.docx", true, false, false, false},
        {"gone.xlsx", false, false, false, false}, {"folder.xlsx", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        TSubmitReturnState state;
        // An empty name is passed as it is; otherwise the file is created or only its path is
        // given.
        state.SetFileName(name.isEmpty() ? name : c.made ? File(name) : Path(name));
        EXPECT_EQ(state.SettingsEnabled(), c.settings);
        EXPECT_EQ(state.IsWorkbook(), c.sheets);
        EXPECT_EQ(state.Importable(), c.importable);
        // With no nil return set, the file control stays enabled whatever the file.
        EXPECT_TRUE(state.FileEnabled());
    }
}

TEST_F(SubmitReturnState, AFileThatGoesAwayIsJudgedAfresh)
{
    TSubmitReturnState state;
    state.SetFileName(File(QStringLiteral("return.xlsx")));
    EXPECT_TRUE(state.Importable());
    QFile::remove(state.FileName());
    // Existence is checked at each call, not fixed when the name was set.
    EXPECT_FALSE(state.Importable());
    EXPECT_FALSE(state.SettingsEnabled());
}

TEST_F(SubmitReturnState, ANilReturnDisablesFileAndSettingsAndCanBeSubmitted)
{
    TSubmitReturnState state;
    state.SetFileName(File(QStringLiteral("return.xlsx")));
    // Submit needs a successful import; a failed one, as next, leaves it off.
    EXPECT_FALSE(state.SubmitEnabled()); // nothing imported yet
    state.ImportFinished(false);
    EXPECT_FALSE(state.SubmitEnabled());

    // A nil return needs no figures, so submit is enabled even after the failed import.
    state.SetNilReturn(true);
    EXPECT_TRUE(state.NilReturn());
    EXPECT_TRUE(state.SubmitEnabled());
    EXPECT_FALSE(state.FileEnabled());
    EXPECT_FALSE(state.SettingsEnabled());
    EXPECT_TRUE(state.IsWorkbook()); // the lists keep the workbook's sheets

    // Unticked: the file's import decides again.
    state.SetNilReturn(false);
    // The earlier failed import still counts, so submit is off until ImportFinished(true).
    EXPECT_FALSE(state.SubmitEnabled());
    EXPECT_TRUE(state.FileEnabled());
    EXPECT_TRUE(state.SettingsEnabled());
    state.ImportFinished(true);
    EXPECT_TRUE(state.SubmitEnabled());
}

TEST_F(SubmitReturnState, PickedAndDroppedFiles)
{
    TSubmitReturnState state;
    const QString csv = File(QStringLiteral("figures.csv"));
    const QString docx = File(QStringLiteral("letter.docx"));
    // An empty picked name gives None, but an empty dropped one gives Invalid; the docx is Invalid
    // and the existing csv is Take.
    EXPECT_EQ(state.PickedFile(QString()), TFileChoice::None);
    EXPECT_EQ(state.PickedFile(docx), TFileChoice::Invalid);
    EXPECT_EQ(state.PickedFile(csv), TFileChoice::Take);
    EXPECT_EQ(state.DroppedFile(QString()), TFileChoice::Invalid); // a dropped address that is no file
    EXPECT_EQ(state.DroppedFile(Path(QStringLiteral("gone.csv"))), TFileChoice::Invalid);

    // The shown file picked again, in other letters: read afresh, even once it is gone.
    state.SetFileName(csv);
    // Names are compared without regard to case; picking the shown file gives Reload, dropping it
    // gives Take, and picking it still gives Reload after the file is deleted.
    EXPECT_EQ(state.PickedFile(csv.toUpper()), TFileChoice::Reload);
    EXPECT_EQ(state.DroppedFile(csv), TFileChoice::Take);
    QFile::remove(csv);
    EXPECT_EQ(state.PickedFile(csv), TFileChoice::Reload);
}

TEST_F(SubmitReturnState, SubmissionCompletedOnlyAfterHmrcAcceptedTheLastAttempt)
{
    TSubmitReturnState state;
    EXPECT_FALSE(state.SubmissionCompleted());
    state.SubmissionStarted();
    EXPECT_FALSE(state.SubmissionCompleted());
    state.SubmissionAccepted();
    EXPECT_TRUE(state.SubmissionCompleted());
    // A new attempt after acceptance clears completion, so only the last attempt counts.
    state.SubmissionStarted();
    EXPECT_FALSE(state.SubmissionCompleted());
}

TEST(SubmitMessageLine, TheHintWithItsLineBreaksOrTheDefault)
{
    // An empty hint gives the default text.
    EXPECT_EQ(SubmitMessageLine(QString()),
              QStringLiteral("Leave the Sheet Name and Cell settings blank to apply zero to box 2, 8 and "
                             "9,\nand calculate box 3 and 5."));
    // Each carriage return in a hint becomes a line feed.
    EXPECT_EQ(SubmitMessageLine(QStringLiteral("Box 2.\rLeft blank.")),
              QStringLiteral("Box 2.\nLeft blank."));
}
