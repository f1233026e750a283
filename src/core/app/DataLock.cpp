#include "DataLock.h"

#include "InfoWindow.h"
#include "Messages.h"
#include "Prompts.h"
#include "platform/SafeFile.h"
#include "platform/TextEncoding.h"
#include "platform/UserName.h"
#include "text/AsciiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString DataLockFile(const QString& AFolder)
{
    return AFolder + QStringLiteral("/Lock.dat");
}

bool ReadDataLock(const QString& path, QString& user, QString* error)
{
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    user = DecodeText(bytes).text;
    return true;
}

TDataLockHolder DataLockHolder(const QString& AFolder, QString& AUser, QString& AError)
{
    const QString path = DataLockFile(AFolder);
    if (!QFileInfo::exists(path))
        return TDataLockHolder::Nobody;
    if (!ReadDataLock(path, AUser, &AError))
        return TDataLockHolder::Unreadable;
    return SameText(AUser, GetWindowsUserName()) ? TDataLockHolder::ThisUser : TDataLockHolder::OtherUser;
}

bool DataLockedByOther(const QString& AFolder)
{
    QString user;
    QString error;
    switch (DataLockHolder(AFolder, user, error)) {
    case TDataLockHolder::Nobody:
    case TDataLockHolder::ThisUser:
        return false;
    case TDataLockHolder::Unreadable:
        ShowMessageBox(QStringLiteral("Unable to read the data lock file.\r%1\r\r%2")
                           .arg(QDir::toNativeSeparators(DataLockFile(AFolder)), error),
                       TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow());
        return true;
    case TDataLockHolder::OtherUser:
        break;
    }
    ShowLockedDataWindow(user);
    return true;
}

bool CreateDataLock(const QString& AFolder)
{
    const QString path = DataLockFile(AFolder);
    QString error;
    if (WriteFileAtomically(path, GetWindowsUserName().toUtf8(), &error))
        return true;
    ShowMessageBox(QStringLiteral("Unable to create the data lock file.\r%1\r\r%2")
                       .arg(QDir::toNativeSeparators(path), error),
                   TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow());
    return false;
}

bool DeleteDataLock(const QString& AFolder)
{
    const QString path = DataLockFile(AFolder);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    if (QFile::remove(path))
        return true;
    ShowMessageBox(
        QStringLiteral("Unable to delete the data lock file.\r%1").arg(QDir::toNativeSeparators(path)),
        TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow());
    return false;
}
