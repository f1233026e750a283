#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The declaration before a return goes to HMRC: warnings (when there are any), the declaration to
// tick, and Submit, which stays disabled until it is ticked.
class TSubmitReturnDeclarationDialog : public QDialog
{
    Q_OBJECT
public:
    TSubmitReturnDeclarationDialog(QWidget* owner, bool AWarnings, bool ANilReturn, bool AAgent);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DeclarationCheckBoxClick();
    bool FWarnings = false;

    QGroupBox* WarningGroupBox = nullptr;
    QLabel* WarningLabel = nullptr;
    QGroupBox* DeclarationGroupBox = nullptr;
    QCheckBox* DeclarationCheckBox = nullptr;
    QLabel* DeclarationLabel = nullptr;
    QPushButton* ButtonSubmit = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QWidget* PaintBox1 = nullptr; // carries the hint over Submit while it is disabled
};
