#pragma once

#include <QString>

// With QUILLON_STARTUP_TRACE=<file>, the program appends one line per step it passes,
// "<microseconds of CLOCK_MONOTONIC> <step>", so that a benchmark outside the process can tell
// where its start-up time goes. Without the variable nothing is written.
void TraceStartup(const QString& AStep);

// Whether steps are being written.
bool StartupTraced();
