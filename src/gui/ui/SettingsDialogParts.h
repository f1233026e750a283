#pragma once

#include <QString>
#include <initializer_list>

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

// Pieces the small settings windows (proxy, data folder, account) are built from.

// An edit box with its object name, length limit and hint.
QLineEdit* MakeSettingsEdit(QWidget* parent, const QString& name, int maxLength, const QString& hintKey);

// Shows what is typed as "●" on every platform (the platform's own mask character varies).
void SetPasswordMask(QLineEdit* edit);

// A button with its object name and hint; only the button made default answers Enter.
QPushButton* MakeSettingsButton(QWidget* parent, const QString& caption, const QString& name,
                                const QString& hintKey);

// Lays the window out: its groups one below the other, then a row with `leftButton` (if any) at the
// left and "Ok" (default) and "Cancel" (which rejects) at the right, made into `ok` and `cancel`
// with the hint keys "OKButton<hintSuffix>" and "CancelButton<hintSuffix>". The window's size is fixed.
void LayOutSettingsDialog(QDialog* dialog, std::initializer_list<QWidget*> groups, const QString& hintSuffix,
                          QPushButton*& ok, QPushButton*& cancel, QPushButton* leftButton = nullptr);

// Once the controls are filled: hints as the main window shows them (all shown without a main
// window), then the window sized and centred on `centreOn` (the screen when none).
void FinishSettingsDialog(QDialog* dialog, const QWidget* centreOn);
