#pragma once

#include "JsonAgent.h"
#include "JsonClient.h"
#include "base/Error.h"
#include "platform/TextEncoding.h"

#include <QDate>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QThread;
class TAppContext;

enum class TClientIO_Token { ciotAccess, ciotRefresh };

// A business as the business list shows it: its name and its position in Clients.
struct TClientListItem
{
    int Index = -1;
    QString SearchRef;
};

// The store's lines as last loaded or saved: what another thread may read. It never changes; the
// store publishes a new one after each load and save.
struct TStoreSnapshot
{
    QStringList Clients;
    QStringList Agents;

    // The business at a position of Clients; none when out of range or not a record.
    std::optional<TJSON_Client> ClientAt(int AIndex) const;
    // The agent of that Reference (ignoring ASCII letter case); none when there is no such agent.
    std::optional<TJSON_Agent> AgentByReference(const QString& AReference) const;
};

// The business store: every business and agent of the data folder as lines of record text, the
// current business parsed, and the questions asked about agents, tokens and local receipts.
// Lines are parsed afresh on every lookup. A business is its position in Clients (lines are only
// appended or replaced); an agent is its Reference, compared ignoring ASCII letter case.
// A line that yields no record (blank, not an object) is kept as it is, written back unchanged,
// and never listed or matched. File failures raise EQuillonError.
// The thread that creates the store owns it (the GUI thread): only it loads, changes and saves, and
// a change from another thread raises EQuillonError. Other threads read Snapshot() alone.
class TClientIO
{
public:
    // The data folder and the settings file are the context's at the moment of each load and save.
    explicit TClientIO(const TAppContext& AContext);
    ~TClientIO();
    TClientIO(const TClientIO&) = delete;
    TClientIO& operator=(const TClientIO&) = delete;

    const QStringList& Agents() const { return FAgents; }
    const QStringList& Clients() const { return FClients; }
    // The current business; none when no business is selected or its line holds no record.
    TJSON_Client* Client() const { return FClient.get(); }
    int ClientIndex() const { return FClientIndex; }
    // Frees the current record and, unless -1, parses the line at the position; setting the same
    // position again re-reads the line. A position outside Clients raises EQuillonError.
    void SetClientIndex(int AIndex);

    // Reloads both lists from the data folder and clears the current business (positions refer to
    // the new files); the first time for a settings file, every agent line is rewritten once so
    // that each agent holds a permanent GUID.
    void LoadData();

    QString GetToken(TClientIO_Token AType) const;
    // Stores new tokens for the current business, or for its agent when it has one; a grant of
    // authority also gives its date (AGranted), which a refresh leaves as it was.
    void UpdateTokens(const QString& AAccessToken, const QString& ARefreshToken,
                      const QDate& AGranted = QDate());
    // The same for the business at a position of Clients, leaving the selection as it is (the
    // selected record is changed in place); nothing when that line is no longer the business of AVrn.
    void UpdateTokensOf(int AIndex, const QString& AVrn, const QString& AAccessToken,
                        const QString& ARefreshToken);
    // When the authority in use (the business's own, or its agent's) was granted; empty when not
    // known.
    QDate AuthorityGranted() const;
    void AddSubmissionReceipt(const QString& AChargeRefNumber, const QString& AFormBundleNumber,
                              const QString& APaymentIndicator, const QString& APeriodKey,
                              const QString& AProcessingDate, const QString& AReceiptID,
                              const QString& AReceiptTimeStamp);
    // The selected business's oldest receipt for the period key (any letter case), if it has one.
    std::optional<TJSON_ClientSubmissionReceipt> GetLocalReceipt(const QString& APeriodKey) const;

    int GetAgentIndex(const QString& ASearchRef) const;
    bool GetAgentDetails(const QString& ASearchRef, QString& AReference, QString& AVrn, QString& AAddress,
                         QString& AAdditionalInfo, QString& AGUID) const;
    // Every agent's Reference in file order, as comma text.
    QString GetAgentReferences() const;
    // Adds an agent (AAgent empty or unknown) or changes one, moving its businesses to the new
    // reference; a reference that is blank changes nothing.
    void UpdateAgentReference(const QString& AAgent, const QString& AReference, const QString& AVrn,
                              const QString& AAddress, const QString& AAdditionalInfo);
    // Removes an agent; its businesses (not deleted ones) are left without an agent.
    void DeleteAgent(const QString& AReference);

    // The write-back of the current business: its text replaces its line, then Clients.dat is saved.
    void WriteBackClient();
    // Appends a new business and saves Clients.dat; gives its position.
    int AddClient(const TJSON_Client& AClient);
    // Businesses that are not deleted, in file order, each line parsed afresh.
    QList<TClientListItem> ListClients() const;

    void SaveClients();
    void SaveAgents();

    // The lines as last loaded or saved; safe to call from any thread.
    std::shared_ptr<const TStoreSnapshot> Snapshot() const;

private:
    struct TDataFile
    {
        QString name;
        TextEncoding encoding = TextEncoding::Utf8;
        bool unreadable = false; // a file that could not be read is never overwritten
    };

    void LoadList(TDataFile& file, QStringList& lines);
    void SaveList(TDataFile& file, const QStringList& lines);
    void UpgradeAgents();
    // Gives the agent's index (or -1) and its record.
    int FindAgent(const QString& ASearchRef, TJSON_Agent* agent) const;
    // Sets AgentRef of every business that is not deleted and refers to `from` to `to`, saves
    // Clients.dat and re-reads the current business.
    void RepointClients(const QString& from, const QString& to);
    // Stores tokens in the agent's record; an agent that is gone gets nothing.
    void UpdateAgentTokens(const QString& AAgentRef, const QString& AAccessToken,
                           const QString& ARefreshToken, const QDate& AGranted);
    TJSON_Client& RequireClient(const char* operation) const;
    void RequireOwner() const;
    void Publish();

    const TAppContext& FContext;
    QThread* const FOwner;
    mutable QMutex FSnapshotLock;
    std::shared_ptr<const TStoreSnapshot> FSnapshot;

    QStringList FAgents;
    std::unique_ptr<TJSON_Client> FClient;
    int FClientIndex = -1;
    QStringList FClients;
    TDataFile m_agentsFile;
    TDataFile m_clientsFile;
};

// Splits text at carriage returns, line feeds or both; a final line end adds no empty line.
QStringList SplitDataLines(const QString& text);
// Joins lines, each ended by carriage return and line feed.
QString JoinDataLines(const QStringList& lines);
