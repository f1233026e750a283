#include "MainSession.h"

#include "app/DataLock.h"
#include "app/ErrorDisplay.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "app/StartupTrace.h"
#include "platform/SafeFile.h"
#include "records/ClientIO.h"
#include "vendor/UpdateCheck.h"
#include "vendor/WWWQuillon.h"

#include <QFileInfo>

bool TMainSession::Create(QDate& AServerDate)
{
    FApplicationStartup = true;
    FInitialised = ResolvePaths();
    if (!FInitialised)
        return false;
    ResolveDataFolder();
    // Without any connection the request raises: its text is shown and creation ends here.
    return RunEvent([&AServerDate] { AServerDate = GetServerDate(); });
}

bool TMainSession::ShowHints()
{
    return ReadBoolSetting(TSettingKey::ShowHints);
}

void TMainSession::SetShowHints(bool AShow)
{
    WriteBoolSetting(TSettingKey::ShowHints, AShow);
}

TMainSession::TStartup TMainSession::Startup(const std::function<void()>& AControlsReady)
{
    FApplicationStartup = false;
    if (!FInitialised) {
        ShowMessageBox(
            QStringLiteral(
                "Initialization: \"Common Application Data\" folder not found!\rUnable to continue."),
            TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok, MainWindowOrActive());
        return TStartup::Terminate;
    }
    if (DataLockedByOther() || !CreateDataLock()) {
        // The run ends without a close, so the lock is left as it is.
        FInitialised = false;
        return TStartup::Terminate;
    }
    // The data is this run's now: what saves killed half-way left beside its files can go.
    RemoveStaleTemporaries(DataFolder, {QStringLiteral("Clients.dat"), QStringLiteral("Agents.dat"),
                                        QStringLiteral("Lock.dat")});
    RemoveStaleTemporaries(QFileInfo(AppIniFile).absolutePath(), {QStringLiteral("App.ini")});
    AControlsReady();
    // A data file that cannot be read is reported and ends start-up, as a failed step does.
    try {
        ClientIO.LoadData();
        TraceStartup(QStringLiteral("store loaded"));
    } catch (const EQuillonError& error) {
        ShowMessageBox(error.message(), TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok,
                       MainWindowOrActive());
        return TStartup::Stopped;
    }
    // An unreachable service has been reported; the start-up goes on without it.
    FConnected = CheckConnection();
    if (FConnected) {
        ShowNotification();
        // A critical update has deleted the lock itself: the run ends without its close.
        if (CheckForUpdate(true) == TUpdateOutcome::Forced) {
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
        DeleteDataLock();
    if (ASelected)
        WriteSetting(TSettingKey::Client, ASelectedClient);
}
