#pragma once

#include "app/Messages.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QComboBox;
class QLineEdit;
class QWidget;

// Top-left corner that centres a window of `size` on `reference`; halves truncate toward zero, so
// a window larger than the rectangle starts left of or above it by half the excess.
QPoint CentredPosition(const QRect& reference, const QSize& size);

// Centres the window on the control's rectangle (on screen), or on the screen work area when no
// control is given. The window is not pulled back onto the screen.
void CentreForm(QWidget* window, const QWidget* control = nullptr);

// Sets the enabled state of every control inside `parent` except those in `leaveAlone` (and
// everything inside them); the parent itself too when `includeParent`. Menus are never touched.
void SetControlsEnabled(QWidget* parent, bool enabled, bool includeParent,
                        const QList<QWidget*>& leaveAlone = {});

// Width of a combo box's drop-down list: the widest item plus `extra` (scaled), plus a scroll bar
// when the list holds more items than it shows; the box's own width when it has no items.
int DropDownWidth(int widestItem, int comboWidth, int extra, int itemCount, int visibleCount,
                  int scrollBarWidth, double scale = 1.0);
// Sets the drop-down width; width = -1 measures the items.
void SetDropDownWidth(QComboBox* combo, int width = -1, int extra = 5);

// Fixes the window at its designed client size, made wider or taller where its controls need more
// room with this system's fonts.
void SetFixedClientSize(QWidget* window, const QSize& designed);

// Shrinks a window that is taller than its monitor's work area, with its fonts and controls: its
// size (fixed or not), its fonts and the sizes its controls fix all scale by p - 4 percent, p being
// the work area's height as a whole percentage of the window's; it then lies inside the work area.
void FitFormToWorkArea(QWidget* window);
void FitFormToWorkArea(QWidget* window, const QRect& workArea);

// ShowMessageBox with OK only; then moves the focus to `focus` when one is given.
void ShowMessageAndFocus(const QString& text, TMsgKind kind, QWidget* focus, QWidget* centreOn,
                         const QString& caption = QString());

// Trims the edit's text (writing it back); when nothing is left, shows `text` and gives false.
bool RequireEditText(QLineEdit* edit, const QString& caption, const QString& text);
