#include "DeviceId.h"

#include "Settings.h"

#include <QUuid>

QString GetDeviceId(const TSettings& ASettings)
{
    QString id = ASettings.ReadSetting(TSettingKey::DeviceId);
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::Id128).toUpper();
        ASettings.WriteSetting(TSettingKey::DeviceId, id);
    }
    return id;
}
