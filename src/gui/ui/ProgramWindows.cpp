#include "gui/ui/ProgramWindows.h"

#include "gui/app/GuiPrompts.h"
#include "gui/vendor/UnhandledErrorDialog.h"

void RegisterProgramWindows(TGuiPrompts& prompts)
{
    prompts.registerWindow(QStringLiteral("unhandledError"), ShowUnhandledErrorDialog);
}
