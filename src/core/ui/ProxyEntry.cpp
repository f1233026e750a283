#include "ProxyEntry.h"

bool SaveProxyEntry(const TSettings& AStore, const TProxySettings& ASettings)
{
    const bool storable = ProxySettingsProblem(ASettings).isEmpty();
    // The save itself refuses what cannot be stored, with the reason.
    SaveProxySettings(AStore, ASettings.userName, ASettings.password, ASettings.server, ASettings.port);
    return storable;
}
