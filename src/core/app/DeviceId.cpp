#include "DeviceId.h"

#include "Settings.h"

#include <QUuid>

QString GetDeviceId()
{
    QString id = ReadSetting(TSettingKey::DeviceId);
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::Id128).toUpper();
        WriteSetting(TSettingKey::DeviceId, id);
    }
    return id;
}
