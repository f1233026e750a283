#pragma once

#include "Settings.h"

#include <QString>

// The machine's device identifier: 32 upper-case hexadecimal digits of a random GUID, made on
// first use and kept in the settings file ("DeviceId").
QString GetDeviceId(const TSettings& ASettings);
