#pragma once

#include "gui/ui/BusinessDialog.h"
#include "gui/ui/MainForm.h"

#include <QApplication>
#include <QTimer>

// Shows the main window and lets its deferred start-up run. A store without any business opens
// the add-business window at the end of start-up: it is closed, and the count of such windows given.
inline int StartMainWindow(TMainForm& form)
{
    int addWindows = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&addWindows] {
        if (auto* dialog = qobject_cast<TBusinessDialog*>(QApplication::activeModalWidget())) {
            ++addWindows;
            dialog->reject();
        }
    });
    closer.start(10);
    form.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return addWindows;
}
