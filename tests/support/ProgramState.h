#pragma once

#include <QString>

// Puts the program back to how a new run finds it, at the start of each test: a fresh session
// over a new empty data folder, a plain command line, the test sandbox as every server with no
// chosen answers or recorded requests left, and the session's business store loaded from the new
// folder. Gives the folder.
QString ResetProgramState();
