#pragma once

#include "records/Session.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// How to pick cells in the spreadsheet preview, with a tick box that stops it from showing again.
class TSSPreviewInfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TSSPreviewInfoDialog(TSession& ASession, QWidget* owner);

private:
    TSession& m_session;
    void DoNotShowAgainClick();

    QGroupBox* InstructionsGroup = nullptr;
    QLabel* Instructions = nullptr;
    QCheckBox* DoNotShowAgain = nullptr;
    QPushButton* ButtonOk = nullptr;
};
