#pragma once

class QIcon;

// Quillon's icon: the one installed in the desktop's icon theme ("quillon"), else the one built
// into the program, so that a run from the build tree shows it too.
QIcon ProgramIcon();

// Makes the icon every window's (and so the about window's logo and the task bar's picture).
void ApplyProgramIcon();
