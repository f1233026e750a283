#pragma once

class QObject;

// The message a window posts to itself, as a Qt event of this type: its deferred start-up, once it
// is visible (gui/app/DeferredStartup.h).
inline constexpr int WM_FORM_STARTUP = 0x8810;

// The main window, which other windows centre on; none until the window exists.
void SetMainWindow(QObject* window);
QObject* MainWindow();
