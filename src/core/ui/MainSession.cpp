#include "MainSession.h"

#include "OverviewStore.h"
#include "VendorRequests.h"
#include "app/DataLock.h"
#include "app/ErrorDisplay.h"
#include "app/Messages.h"
#include "app/StartupTrace.h"
#include "platform/SafeFile.h"
#include "records/Session.h"
#include "vendor/UpdateCheck.h"

#include <QFileInfo>

TMainSession::TMainSession(TSession& ASession) : FSession(ASession) {}

bool TMainSession::Create(QDate& AServerDate)
{
    FApplicationStartup = true;
    FInitialised = FSession.ResolvePaths();
    if (!FInitialised)
        return false;
    FSession.ResolveDataFolder();
    // Without any connection the request raises: its text is shown and creation ends here.
    return RunEvent([this, &AServerDate] { AServerDate = ServerDateOrToday(FSession); });
}

bool TMainSession::ShowHints() const
{
    return FSession.Settings().ReadBoolSetting(TSettingKey::ShowHints);
}

void TMainSession::SetShowHints(bool AShow) const
{
    FSession.Settings().WriteBoolSetting(TSettingKey::ShowHints, AShow);
}

TMainSession::TStartup TMainSession::Startup(const std::function<void()>& AControlsReady,
                                             const std::function<void()>& AStoreLoaded)
{
    FApplicationStartup = false;
    if (!FInitialised) {
        ShowMessageBox(
            QStringLiteral(
                "Initialization: \"Common Application Data\" folder not found!\rUnable to continue."),
            TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok, MainWindowOrActive());
        return TStartup::Terminate;
    }
    if (DataLockedByOther(FSession.DataFolder()) || !CreateDataLock(FSession.DataFolder())) {
        // The run ends without a close, so the lock is left as it is.
        FInitialised = false;
        return TStartup::Terminate;
    }
    // The data is this run's now: what saves killed half-way left beside its files can go.
    RemoveStaleTemporaries(FSession.DataFolder(),
                           {QStringLiteral("Clients.dat"), QStringLiteral("Agents.dat"),
                            QStringLiteral("Lock.dat"), OverviewFileName});
    RemoveStaleTemporaries(QFileInfo(FSession.Paths().AppIniFile).absolutePath(),
                           {QStringLiteral("App.ini")});
    AControlsReady();
    // A data file that cannot be read is reported and ends start-up, as a failed step does.
    try {
        FSession.Store().LoadData();
        TraceStartup(QStringLiteral("store loaded"));
    } catch (const EQuillonError& error) {
        ShowMessageBox(error.message(), TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok,
                       MainWindowOrActive());
        return TStartup::Stopped;
    }
    AStoreLoaded();
    // An unreachable service has been reported; the start-up goes on without it.
    FConnected = VendorReachable(FSession);
    if (FConnected) {
        ShowNotification(FSession);
        // A critical update has deleted the lock itself: the run ends without its close.
        if (CheckForUpdate(FSession, true) == TUpdateOutcome::Forced) {
            FInitialised = false;
            return TStartup::Terminate;
        }
    }
    return TStartup::Completed;
}

void TMainSession::Close(const QString& ASelectedClient, bool ASelected)
{
    if (!FInitialised)
        return;
    if (!FApplicationStartup)
        DeleteDataLock(FSession.DataFolder());
    if (ASelected)
        FSession.Settings().WriteSetting(TSettingKey::Client, ASelectedClient);
}
