#pragma once

#include "records/Session.h"

#include <QDate>
#include <QString>
#include <functional>

// What the main window does at creation, at its deferred start-up and at close, apart from its
// widgets: the paths, the data lock, the business store and the first requests, in their order.
class TMainSession
{
public:
    explicit TMainSession(TSession& ASession);

    // Window creation after the controls exist: the paths, the data folder in use and the server's
    // date (written to AServerDate). False when creation stops early: without the shared data
    // folder, or when the vendor's service could not be asked (the error has been shown). The
    // window is shown and the deferred start-up runs in either case.
    bool Create(QDate& AServerDate);

    // Whether the hints are shown, as last chosen.
    bool ShowHints() const;
    void SetShowHints(bool AShow) const;

    enum class TStartup {
        Terminate, // the program ends at once (no data folder, or the data is locked)
        Stopped,   // a step failed and was reported; the window stays as it is
        Completed,
    };
    // The deferred start-up, once: AControlsReady is called when the window's controls may be
    // enabled (the data lock is held), before the business store is read; AStoreLoaded once it is
    // read, before the service is asked for its notice and updates.
    TStartup Startup(const std::function<void()>& AControlsReady, const std::function<void()>& AStoreLoaded);

    // Close: the data lock is released when start-up took it; the selected business (the business
    // list's text, empty when none is selected) is remembered for the next start.
    void Close(const QString& ASelectedClient, bool ASelected);

    bool ApplicationStartup() const { return FApplicationStartup; }
    bool Initialised() const { return FInitialised; }
    // Whether start-up reached the vendor's service (the notice and the account label need it).
    bool Connected() const { return FConnected; }

private:
    TSession& FSession;
    bool FApplicationStartup = true;
    bool FInitialised = false;
    bool FConnected = false;
};
