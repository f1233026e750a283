#pragma once

class QWidget;

// Turns the tooltips of one window on or off (the "Show Hints" setting) and shows them in the
// program's own form: at most 192 pixels wide, left-aligned, hidden after six seconds.
void SetShowHints(QWidget* window, bool show);
bool ShowsHints(const QWidget* window);
// A window takes the main window's setting when it is made (all hints shown without a main window).
void FollowMainWindowHints(QWidget* window);
