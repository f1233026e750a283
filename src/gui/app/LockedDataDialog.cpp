#include "gui/app/LockedDataDialog.h"

#include "app/InfoWindow.h"

TLockedDataDialog::TLockedDataDialog(QWidget* owner, const QString& AUser)
    : TInfoDialog(owner, LockedDataRequest(AUser))
{}
