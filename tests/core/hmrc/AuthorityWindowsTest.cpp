/*
 * Drives the authority windows through TScriptedPrompts, which records each window shown and
 * replays the scripted answers in order, and checks caption, text, buttons, the Learn More link
 * and how the chosen button maps to a TModalResult. When no answer is scripted, the window's
 * default button is taken.
 */
#include "hmrc/AuthorityWindows.h"

#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh TScriptedPrompts, so prompt indexes start at zero.
class AuthorityWindowsTest : public ::testing::Test
{
protected:
    TScriptedPrompts prompts;
};

} // namespace

TEST_F(AuthorityWindowsTest, ExpiredWindowAsksForTheGrantOnYes)
{
    // With no answer scripted, default button 0 (Yes) is chosen.
    EXPECT_EQ(ShowAuthorityExpired(QStringLiteral("agent \"Smith & Co\"")), TModalResult::Yes)
        << "the caller starts the grant";
    ASSERT_EQ(prompts.prompts.size(), 1);
    const TPromptRequest& shown = prompts.prompts[0];
    // The caption starts with a space, and the text breaks lines with "\r".
    EXPECT_EQ(shown.caption, QStringLiteral(" Authority Expired"));
    EXPECT_EQ(shown.text,
              QStringLiteral("Authority for Quillon to interact with HMRC\rfor the agent \"Smith & Co\" "
                             "has expired.\r\rDo you want to grant authority now?"));
    EXPECT_EQ(shown.buttons,
              (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Learn More")}));
    EXPECT_EQ(shown.defaultButton, 0);
    EXPECT_TRUE(shown.data.value(QStringLiteral("learnMore")).toString().endsWith(QStringLiteral("?id=78")));

    // Answer 1 (No) and -1 (window closed) both come back as Cancel.
    prompts.answers = {1};
    EXPECT_EQ(ShowAuthorityExpired(QStringLiteral("selected business")), TModalResult::Cancel);
    prompts.answers = {-1};
    EXPECT_EQ(ShowAuthorityRequired(QStringLiteral("selected business")), TModalResult::Cancel);
    // prompts[2] is the third window this test showed, the "required" one.
    EXPECT_EQ(prompts.prompts[2].text,
              QStringLiteral("Authority needs to be granted for Quillon to\rinteract with HMRC "
                             "for the selected business.\r\rDo you want to grant authority now?"));
}

TEST_F(AuthorityWindowsTest, NotAuthorisedWindow)
{
    // Close is button 1 and the default; it gives Cancel, while Authority (0) gives Yes.
    EXPECT_EQ(ShowClientOrAgentNotAuthorised(), TModalResult::Cancel) << "Close is the default";
    prompts.answers = {0};
    EXPECT_EQ(ShowClientOrAgentNotAuthorised(), TModalResult::Yes) << "Authority asks for the grant";
    const TPromptRequest& shown = prompts.prompts[0];
    EXPECT_EQ(shown.caption, QStringLiteral(" Business and/or Agent Not Authorised"));
    EXPECT_TRUE(
        shown.text.startsWith(QStringLiteral("Authority for Quillon to interact with HMRC must be granted. "
                                             "\r\n\r\nThe reason")));
    EXPECT_EQ(shown.buttons, (QStringList{QStringLiteral("Authority"), QStringLiteral("Close"),
                                          QStringLiteral("Learn More")}));
}

TEST_F(AuthorityWindowsTest, FailedWindowReopensThePageOnYes)
{
    const QString page = QStringLiteral("https://127.0.0.1/oauth/authorize?x");
    // Yes opens the page again through the prompts' opener and is recorded in opened.
    EXPECT_EQ(ShowAuthorisationFailed(page), TModalResult::Yes);
    EXPECT_EQ(prompts.opened, QStringList{page});
    prompts.answers = {1, -1};
    // No gives No and a closed window gives Cancel; neither opens the page, so opened keeps one
    // entry.
    EXPECT_EQ(ShowAuthorisationFailed(page), TModalResult::No);
    EXPECT_EQ(ShowAuthorisationFailed(page), TModalResult::Cancel);
    EXPECT_EQ(prompts.opened.size(), 1);
    EXPECT_TRUE(prompts.prompts[0]
                    .data.value(QStringLiteral("learnMore"))
                    .toString()
                    .endsWith(QStringLiteral("?id=102")));
}
