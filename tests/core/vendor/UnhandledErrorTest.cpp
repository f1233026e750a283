/*
 * Checks the window shown for an error that no caller handled. The window's caption and text are
 * built from the origin, the status code, the status text and the content. The test also checks
 * the rule for offering a report: one is offered with a stored email and digest, but not without a
 * digest and not for a failure of the vendor's own service. ShowUnhandledCodeError is checked to
 * show Server as its status text.
 */
#include "vendor/UnhandledError.h"

#include "app/Global.h"
#include "app/IniAccess.h"
#include "app/Settings.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Stores the account that the report rule reads; the last check shows that an empty digest counts
// as no account.
void SetAccount(const QString& email, const QString& digest)
{
    TestSession().Settings().WriteSetting(TSettingKey::Email, email);
    TestSession().Settings().WriteSetting(TSettingKey::Password, digest);
}

} // namespace

TEST(UnhandledError, ErrorTabTextAndReportRule)
{
    FreshDataFolder();
    TScriptedPrompts prompts;
    // The false field is isWWWQuillonError, which is flipped further down for the vendor case, so
    // here the failure counts as an outside request.
    const TUnhandledError hmrc{400, QStringLiteral("Bad Request"),
                               QStringLiteral("{\"code\":\"X\"}\r\nline 2"), false,
                               QStringLiteral("MTD Restricted Retrieve")};
    ShowUnhandledErrorWindow(TestSession(), hmrc);
    ASSERT_EQ(prompts.prompts.size(), 1);
    EXPECT_EQ(prompts.prompts[0].caption, QStringLiteral(" Unhandled Error"));
    EXPECT_EQ(prompts.prompts[0].text,
              QStringLiteral(
                  "\r\nAn unhandled error has occurred. \r\n\r\nError Origin: MTD Restricted Retrieve\r\n\r\n"
                  "HTTP Status Code: 400\r\nHTTP Status Text: Bad Request\r\n\r\nError Content\r\n"
                  "----------------\r\n{\"code\":\"X\"}\r\nline 2\r\n"))
        << "no account: no report, the first sentence ends after \"occurred. \"";
    EXPECT_FALSE(prompts.prompts[0].data.value(QStringLiteral("report")).toBool());

    SetAccount(QStringLiteral("Ann@Example.com"), QString(64, QLatin1Char('a')));
    EXPECT_TRUE(ErrorReportAvailable(TestSession(), hmrc));
    // When a report is available, the first sentence goes on to point at the Report tab.
    // UnhandledErrorText builds that version when its second argument is true.
    EXPECT_TRUE(UnhandledErrorText(hmrc, true)
                    .startsWith(QStringLiteral(
                        "\r\nAn unhandled error has occurred. If necessary click the Report Tab "
                        "above to forward this error to Brindle Software.\r\n")));
    TUnhandledError vendor = hmrc;
    vendor.isWWWQuillonError = true;
    EXPECT_FALSE(ErrorReportAvailable(TestSession(), vendor)) << "a vendor failure never offers a report";
    SetAccount(QStringLiteral("Ann@Example.com"), QString());
    EXPECT_FALSE(ErrorReportAvailable(TestSession(), hmrc));
}

TEST(UnhandledError, RelayCodeShowsServer)
{
    FreshDataFolder();
    TScriptedPrompts prompts;
    // With status 0 the window shows Server as its status text. The test reads this back from the
    // recorded request through UnhandledErrorFromRequest.
    ShowUnhandledCodeError(TestSession(), 0, QStringLiteral("{\"code\":0}"), false,
                           QStringLiteral("MTD View Return"));
    ASSERT_EQ(prompts.prompts.size(), 1);
    const TUnhandledError shown = UnhandledErrorFromRequest(prompts.prompts[0]);
    EXPECT_EQ(shown.statusCode, 0);
    EXPECT_EQ(shown.statusText, QStringLiteral("Server"));
    EXPECT_EQ(shown.calledFrom, QStringLiteral("MTD View Return"));
    EXPECT_TRUE(prompts.prompts[0].text.contains(
        QStringLiteral("HTTP Status Code: 0\r\nHTTP Status Text: Server\r\n")));
}
