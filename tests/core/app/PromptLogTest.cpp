/*
 * Checks that TPromptLog, installed as the prompt handler, writes every prompt as one JSON object
 * per line and answers it with the prompt's default result. It also checks that StandardCaption
 * gives a fixed caption for each message kind. The log lives inside a block, so it is destroyed
 * before its file is read back.
 */
#include "app/PromptLog.h"

#include "app/Messages.h"
#include "support/Files.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST(PromptLog, EveryPromptIsOneJsonLineAnsweredWithItsDefault)
{
    const QString path = TestRoot() + QStringLiteral("/prompts.jsonl");
    {
        TPromptLog log(path);
        ASSERT_TRUE(log.isOpen());
        SetPromptHandler(&log);
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Quillon is already running."), TMsgKind::Information,
                                 TMsgButtons::Ok, TModalResult::Ok),
                  TModalResult::Ok);
        // The text holds a bare CR, a quote, a backslash and a pound sign. The entry stays on one
        // line because CR, the quote and the backslash are escaped, and the pound sign is written
        // as its UTF-8 bytes C2 A3. A caption given explicitly, leading space included, replaces
        // the standard one.
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Are you sure?\r\"Acme\" \\ £"), TMsgKind::Confirmation,
                                 TMsgButtons::YesNo, TModalResult::No, nullptr,
                                 QStringLiteral(" Confirm Delete")),
                  TModalResult::No);
        // Opening a link goes through the same handler and is logged as an "open" object rather
        // than as a message.
        Prompts().openUrl(QStringLiteral("https://example.test/a?b=c&d"));
        // The handler is cleared before the log goes out of scope, so no prompt can reach a
        // destroyed log.
        SetPromptHandler(nullptr);
    }
    const QList<QByteArray> lines = ReadAll(path, "<unreadable>").split('\n');
    // Each of the three entries ends with '\n', so splitting leaves a fourth, empty piece.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(
        lines[0],
        QByteArray(
            R"({"kind":"information","caption":"Information","text":"Quillon is already running.","buttons":["OK"]})"));
    EXPECT_EQ(
        lines[1],
        QByteArray(
            R"({"kind":"confirmation","caption":" Confirm Delete","text":"Are you sure?\r\"Acme\" \\ )") +
            QByteArray("\xC2\xA3") + QByteArray(R"(","buttons":["Yes","No"]})"));
    EXPECT_EQ(lines[2], QByteArray(R"({"open":"https://example.test/a?b=c&d"})"));
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST(Messages, StandardCaptionsAndResults)
{
    EXPECT_EQ(StandardCaption(TMsgKind::Warning), QStringLiteral("Warning"));
    EXPECT_EQ(StandardCaption(TMsgKind::Error), QStringLiteral("Error"));
    EXPECT_EQ(StandardCaption(TMsgKind::Information), QStringLiteral("Information"));
    EXPECT_EQ(StandardCaption(TMsgKind::Confirmation), QStringLiteral("Confirm"));
}
