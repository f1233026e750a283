#pragma once

#include "records/Session.h"

class TGuiPrompts;

// Registers the program's own windows that prompts of their kind open ("unhandledError", ...), and
// the vendor's site their Learn More articles are on.
void RegisterProgramWindows(TGuiPrompts& prompts, TSession& ASession);
