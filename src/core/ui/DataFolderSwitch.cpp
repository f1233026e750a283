#include "DataFolderSwitch.h"

#include "OverviewStore.h"
#include "app/DataLock.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "base/Error.h"
#include "platform/SafeFile.h"
#include "records/Session.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool SameFolder(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return canonicalA.isEmpty() ? QDir::cleanPath(a) == QDir::cleanPath(b)
                                : canonicalA == QFileInfo(b).canonicalFilePath();
}

// Whether the folder's lock lets this user in; tells the user why not.
bool MayTakeLock(const QString& AFolder)
{
    QString user;
    QString error;
    switch (DataLockHolder(AFolder, user, error)) {
    case TDataLockHolder::Nobody:
    case TDataLockHolder::ThisUser:
        return true;
    case TDataLockHolder::OtherUser:
        // Not the locked-data window: that one ends the run, and here the run goes on.
        ShowMessageBox(QStringLiteral("The Quillon data in this folder is locked and in use by \"%1\".\r%2"
                                      "\r\rThe data folder has not been changed.")
                           .arg(user, QDir::toNativeSeparators(AFolder)),
                       TMsgKind::Warning, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
                       QStringLiteral(" Locked Data"));
        return false;
    case TDataLockHolder::Unreadable:
        ShowMessageBox(QStringLiteral("Unable to read the data lock file.\r%1\r\r%2\r\rThe data folder has "
                                      "not been changed.")
                           .arg(QDir::toNativeSeparators(DataLockFile(AFolder)), error),
                       TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow());
        return false;
    }
    return false;
}

} // namespace

bool DataFolderTextAcceptable(const QString& AFolderText)
{
    return AFolderText.isEmpty() || QFileInfo(AFolderText).isDir();
}

QString DataFolderFromText(TSession& ASession, const QString& AFolderText)
{
    if (AFolderText.isEmpty())
        return ASession.Paths().DefaultDataFolder;
    // QDir gives the path clean: no trailing delimiter, no "." or "..".
    return QDir(AFolderText).absolutePath();
}

TDataFolderSwitch SwitchDataFolder(TSession& ASession, const QString& AFolderText)
{
    const QString folder = DataFolderFromText(ASession, AFolderText);
    if (!SameFolder(folder, ASession.DataFolder())) {
        if (!MayTakeLock(folder) || !CreateDataLock(folder))
            return TDataFolderSwitch::Refused;
        // A lock left behind names this user only; the failure has been shown.
        DeleteDataLock(ASession.DataFolder());
        RemoveStaleTemporaries(folder, {QStringLiteral("Clients.dat"), QStringLiteral("Agents.dat"),
                                        QStringLiteral("Lock.dat"), OverviewFileName});
    }
    ASession.SetDataFolder(folder);
    ASession.Settings().WriteSetting(TSettingKey::Data, folder);
    // As at start-up, a data file that cannot be read is reported and leaves the store empty.
    try {
        ASession.Store().LoadData();
    } catch (const EQuillonError& error) {
        ShowMessageBox(error.message(), TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow());
    }
    return TDataFolderSwitch::Switched;
}
