#pragma once

#include "net/ProxySettings.h"

// What the proxy window's OK does: saves the four values exactly as typed. Values the stored form
// cannot hold are refused with their reason and give false, so the window stays open for them to be
// corrected; a settings file that cannot be written has been reported and the window closes all
// the same (the previous setting stays in force).
bool SaveProxyEntry(const TSettings& AStore, const TProxySettings& ASettings);
