#pragma once

class TGuiPrompts;

// Registers the program's own windows that prompts of their kind open ("unhandledError", ...).
void RegisterProgramWindows(TGuiPrompts& prompts);
