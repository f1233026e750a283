#pragma once

#include "gui/app/InfoDialog.h"

// Tells the user that another user holds the data folder; the program ends when it closes.
class TLockedDataDialog : public TInfoDialog
{
    Q_OBJECT
public:
    TLockedDataDialog(QWidget* owner, const QString& AUser);
};
