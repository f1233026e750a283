#pragma once

#include <QDate>
#include <QString>
#include <memory>

// One agent: one line of Agents.dat.
class TJSON_Agent
{
public:
    // Every new agent gets its permanent identity at once; a record read from text keeps the
    // "gUID" it was stored with, and an old line without one gets a new one.
    TJSON_Agent();

    QString AccessToken; // used for every business whose AgentRef names the agent
    QString AdditionalInfo;
    QString Address;
    QDate AuthorityGranted; // when its tokens were granted; empty in older records
    QString GUID;           // registry form: 38 characters with braces, upper-case hexadecimal
    QString Reference;      // the agent's name, compared ignoring ASCII letter case
    QString RefreshToken;
    QString Vrn;

    static std::unique_ptr<TJSON_Agent> FromJsonString(const QString& AJsonString);
    QString ToJsonString() const;

    template <class Self, class V> static void Fields(Self& self, V& v)
    {
        v("AccessToken", self.AccessToken);
        v("AdditionalInfo", self.AdditionalInfo);
        v("Address", self.Address);
        v("AuthorityGranted", self.AuthorityGranted);
        v("GUID", self.GUID);
        v("Reference", self.Reference);
        v("RefreshToken", self.RefreshToken);
        v("Vrn", self.Vrn);
    }
};

// A new GUID in the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
QString NewGUID();
