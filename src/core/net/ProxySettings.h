#pragma once

#include "app/Settings.h"

#include <QString>

class TRESTClient;

// The web proxy every request goes through, kept in the settings file under "Proxy": the four values
// joined as "user|password|server|port", scrambled, each character written as two upper-case
// hexadecimal digits.

struct TProxySettings
{
    QString userName;
    QString password;
    QString server;
    QString port;
};

// The stored form of the four values. Gives false (and leaves `stored` empty) when a value cannot
// be stored so that it reads back the same: a "|" in a value, or a character beyond U+00FF.
bool EncodeProxySetting(const TProxySettings& settings, QString& stored);
// The four values of a stored form; false when it cannot be read (not hexadecimal pairs, fewer
// than three separators, a port that is not a number from 1 to 65535). Empty gives four empty values.
bool DecodeProxySetting(const QString& stored, TProxySettings& settings);

// Why the four values would not read back as typed: a "|" or a character beyond U+00FF in a value,
// or a port that is not a number from 1 to 65535 (an empty port is fine). Empty when they would.
// The proxy window asks before it saves, so that it can keep the user in the window.
QString ProxySettingsProblem(const TProxySettings& settings);

// Writes "Proxy" (errors shown). Values with a ProxySettingsProblem are refused with its message
// and the previous setting stays; gives whether the setting was written.
bool SaveProxySettings(const TSettings& AStore, const QString& userName, const QString& password,
                       const QString& server, const QString& port);
// The four stored values; four empty values when nothing is stored. A stored value that cannot be
// read counts as no proxy; the user is told so once per run.
TProxySettings LoadProxySettings(const TSettings& AStore);
// Sets the client's proxy from the stored setting; an empty server means no proxy.
void ApplyProxySettings(TRESTClient& client, const TSettings& AStore);
