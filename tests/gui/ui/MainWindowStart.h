#pragma once

#include "gui/ui/BusinessDialog.h"
#include "gui/ui/MainForm.h"
#include "support/ModalWindows.h"

#include <QCoreApplication>

// Shows the main window and lets its deferred start-up run. A store without any business opens
// the add-business window at the end of start-up: it is closed, and the count of such windows given.
inline int StartMainWindow(TMainForm& form)
{
    const TOnModal<TBusinessDialog> addWindows([](TBusinessDialog& dialog) { dialog.reject(); });
    form.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return addWindows.seen();
}
