/*
 * Registers the unhandled-error window with the prompts under "unhandledError" and sets the vendor
 * site read from the configuration.
 */
#include "gui/ui/ProgramWindows.h"

#include "gui/app/GuiPrompts.h"
#include "gui/vendor/UnhandledErrorDialog.h"

void RegisterProgramWindows(TGuiPrompts& prompts, TSession& ASession)
{
    // The lambda keeps a reference to the session, so the session must outlive the prompts.
    prompts.registerWindow(QStringLiteral("unhandledError"),
                           [&ASession](const TPromptRequest& request, QWidget* owner) {
                               return ShowUnhandledErrorDialog(ASession, request, owner);
                           });
    prompts.setVendorSite(ASession.Config().Value(TConfigKey::VendorSiteUrl));
}
