#pragma once

// `PROGRAM --version`: prints "Quillon <version>" and answers true, so the caller ends at once,
// before it opens a display, takes the instance guard or reads a setting.
bool PrintVersionWhenAsked(int argc, char* argv[]);
