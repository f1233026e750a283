#include "ProgramWindows.h"

#include "app/GuiPrompts.h"
#include "vendor/UnhandledErrorDialog.h"

void RegisterProgramWindows(TGuiPrompts& prompts)
{
    prompts.registerWindow(QStringLiteral("unhandledError"), ShowUnhandledErrorDialog);
}
