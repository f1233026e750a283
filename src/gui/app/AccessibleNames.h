#pragma once

#include <QString>
#include <functional>

class QGroupBox;
class QWidget;

// A control without a name of its own is read out by the title of the group box around it; a grid
// filling its group takes the title itself, without the padding the caption carries.
void NameAfterGroup(QWidget* control, const QGroupBox* group);

// Lets the keyboard do what a click on a link-like control does: Tab reaches it, and Return, Enter
// or Space runs `action`.
void ActivateOnKeys(QWidget* control, std::function<void()> action);
