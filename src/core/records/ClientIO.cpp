#include "ClientIO.h"

#include "RecordText.h"
#include "app/AppContext.h"
#include "base/Error.h"
#include "platform/SafeFile.h"
#include "text/AsciiText.h"
#include "text/CommaText.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>

namespace {

// True only when the line holds a record; blank lines, null and anything but an object give
// false and are never worked on.
template <class R> bool ReadLine(const QString& line, R& record)
{
    return RecordText::Parse(line, record) == RecordText::TParseResult::Record;
}

// What the business list needs of a business line, read by the same rule as the whole record
// (every line is still parsed in full), without building the rest of the record.
struct TClientListFields
{
    bool Deleted = false;
    QString SearchRef;

    template <class Self, class V> static void Fields(Self& self, V& v)
    {
        v("Deleted", self.Deleted);
        v("SearchRef", self.SearchRef);
    }
};

QString DataFilePath(const QString& folder, const QString& name)
{
    // Without a folder the name alone would point at the file system's root.
    if (folder.isEmpty())
        throw EQuillonError(QStringLiteral("No data folder is set for \"%1\".").arg(name));
    return folder + QLatin1Char('/') + name;
}

// Calls `take(start, length)` for every line: a carriage return, a line feed or the pair ends a
// line, and a final line end adds no empty line. Works on UTF-16 and on UTF-8 or ANSI bytes
// alike, as neither character occurs inside a multi-byte sequence there.
template <class Unit, class Take> void ForEachLine(const Unit* text, qsizetype n, Take take)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Unit c = text[i];
        if (c != Unit('\r') && c != Unit('\n'))
            continue;
        take(start, i - start);
        if (c == Unit('\r') && i + 1 < n && text[i + 1] == Unit('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        take(start, n - start);
}

// The lines of a data file and how it was stored. UTF-8, the usual case, is split first and
// each line decoded on its own, sparing a second copy of a large file; anything else is decoded
// whole. Either way the result is that of DecodeText followed by SplitDataLines.
QStringList DecodeDataFile(const QByteArray& bytes, TextEncoding& encoding)
{
    const bool utf8Bom = bytes.startsWith("\xEF\xBB\xBF");
    if (utf8Bom || !(bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(utf8Bom ? 3 : 0);
        // Each line is decoded on its own, so a mark at the start of a line must stay a character.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QStringList lines;
        ForEachLine(body.data(), body.size(), [&](qsizetype start, qsizetype length) {
            lines.append(decoder.decode(body.sliced(start, length)));
        });
        // Without a mark, bytes that are not UTF-8 are an older file in the Windows code page.
        if (utf8Bom || !decoder.hasError()) {
            encoding = utf8Bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
            return lines;
        }
    }
    const DecodedText decoded = DecodeText(bytes);
    encoding = decoded.encoding;
    return SplitDataLines(decoded.text);
}

} // namespace

QStringList SplitDataLines(const QString& text)
{
    QStringList lines;
    const QChar* const begin = text.constData();
    ForEachLine(text.utf16(), text.size(),
                [&](qsizetype start, qsizetype length) { lines.append(QString(begin + start, length)); });
    return lines;
}

QString JoinDataLines(const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines) {
        text.append(line);
        text.append(u"\r\n");
    }
    return text;
}

TClientIO::TClientIO(const TAppContext& AContext)
    : FContext(AContext), FOwner(QThread::currentThread()),
      FSnapshot(std::make_shared<const TStoreSnapshot>())
{
    m_agentsFile.name = QStringLiteral("Agents.dat");
    m_clientsFile.name = QStringLiteral("Clients.dat");
}

TClientIO::~TClientIO() = default;

void TClientIO::SetClientIndex(int AIndex)
{
    FClient.reset();
    if (AIndex == -1) {
        FClientIndex = -1;
        return;
    }
    if (AIndex < 0 || AIndex >= FClients.size()) {
        FClientIndex = -1;
        throw EQuillonError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    }
    FClientIndex = AIndex;
    auto client = std::make_unique<TJSON_Client>();
    if (ReadLine(FClients.at(AIndex), *client))
        FClient = std::move(client);
}

std::optional<TJSON_Client> TStoreSnapshot::ClientAt(int AIndex) const
{
    TJSON_Client client;
    if (AIndex < 0 || AIndex >= Clients.size() || !ReadLine(Clients.at(AIndex), client))
        return std::nullopt;
    return client;
}

std::optional<TJSON_Agent> TStoreSnapshot::AgentByReference(const QString& AReference) const
{
    for (const QString& line : Agents) {
        TJSON_Agent agent;
        if (ReadLine(line, agent) && SameText(agent.Reference, AReference))
            return agent;
    }
    return std::nullopt;
}

void TClientIO::LoadList(TDataFile& file, QStringList& lines)
{
    lines.clear();
    file.encoding = TextEncoding::Utf8;
    file.unreadable = true;
    const QString path = DataFilePath(FContext.DataFolder(), file.name);
    if (QFileInfo::exists(path)) {
        QByteArray bytes;
        QString error;
        if (!ReadWholeFile(path, bytes, &error)) {
            throw EQuillonError(
                QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), error));
        }
        lines = DecodeDataFile(bytes, file.encoding);
    }
    file.unreadable = false;
}

void TClientIO::SaveList(TDataFile& file, const QStringList& lines)
{
    const QString path = DataFilePath(FContext.DataFolder(), file.name);
    // The list is empty or stale after a failed read: writing it would destroy the file.
    if (file.unreadable) {
        throw EQuillonError(
            QStringLiteral("Cannot save \"%1\": it could not be read when the data was loaded.")
                .arg(QDir::toNativeSeparators(path)));
    }
    TextEncoding used = file.encoding;
    const QByteArray bytes = EncodeText(JoinDataLines(lines), file.encoding, &used);
    QString error;
    if (!WriteFileAtomically(path, bytes, &error)) {
        throw EQuillonError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), error));
    }
    file.encoding = used;
}

void TClientIO::SaveClients()
{
    RequireOwner();
    SaveList(m_clientsFile, FClients);
    Publish();
}

void TClientIO::SaveAgents()
{
    RequireOwner();
    SaveList(m_agentsFile, FAgents);
    Publish();
}

void TClientIO::RequireOwner() const
{
    if (QThread::currentThread() != FOwner)
        throw EQuillonError(QStringLiteral("The business store is changed only by the thread that owns it."));
}

void TClientIO::Publish()
{
    auto snapshot = std::make_shared<const TStoreSnapshot>(TStoreSnapshot{FClients, FAgents});
    const QMutexLocker locker(&FSnapshotLock);
    FSnapshot = std::move(snapshot);
}

std::shared_ptr<const TStoreSnapshot> TClientIO::Snapshot() const
{
    const QMutexLocker locker(&FSnapshotLock);
    return FSnapshot;
}

void TClientIO::LoadData()
{
    // Positions refer to the files being replaced, so the current business goes with them: a
    // record kept from before must never be written over another business's line.
    RequireOwner();
    SetClientIndex(-1);
    // Both lists go first, so that after a failed read neither holds another folder's lines.
    FAgents.clear();
    FClients.clear();
    m_clientsFile.unreadable = true;
    Publish();
    LoadList(m_agentsFile, FAgents);
    LoadList(m_clientsFile, FClients);
    Publish();
    UpgradeAgents();
}

void TClientIO::UpgradeAgents()
{
    if (FContext.Settings().ReadBoolSetting(TSettingKey::AgentsUpgraded))
        return;
    if (!FAgents.isEmpty()) {
        // Reading a line without "gUID" gives the agent a new GUID; writing it makes it permanent.
        for (QString& line : FAgents) {
            TJSON_Agent agent;
            if (ReadLine(line, agent))
                line = agent.ToJsonString();
        }
        SaveAgents();
    }
    FContext.Settings().WriteBoolSetting(TSettingKey::AgentsUpgraded, true);
}

int TClientIO::FindAgent(const QString& ASearchRef, TJSON_Agent* agent) const
{
    for (qsizetype i = 0; i < FAgents.size(); ++i) {
        TJSON_Agent candidate;
        if (ReadLine(FAgents.at(i), candidate) && SameText(candidate.Reference, ASearchRef)) {
            if (agent)
                *agent = std::move(candidate);
            return static_cast<int>(i);
        }
    }
    return -1;
}

TJSON_Client& TClientIO::RequireClient(const char* operation) const
{
    if (!FClient) {
        throw EQuillonError(QStringLiteral("%1: no business is selected.").arg(QLatin1StringView(operation)));
    }
    return *FClient;
}

QString TClientIO::GetToken(TClientIO_Token AType) const
{
    if (!FClient)
        return QString();
    if (!FClient->AgentRef.isEmpty()) {
        TJSON_Agent agent;
        if (FindAgent(FClient->AgentRef, &agent) < 0)
            return QString();
        return AType == TClientIO_Token::ciotAccess ? agent.AccessToken : agent.RefreshToken;
    }
    return AType == TClientIO_Token::ciotAccess ? FClient->AccessToken : FClient->RefreshToken;
}

QDate TClientIO::AuthorityGranted() const
{
    if (!FClient)
        return {};
    if (FClient->AgentRef.isEmpty())
        return FClient->AuthorityGranted;
    TJSON_Agent agent;
    return FindAgent(FClient->AgentRef, &agent) < 0 ? QDate() : agent.AuthorityGranted;
}

void TClientIO::UpdateTokens(const QString& AAccessToken, const QString& ARefreshToken, const QDate& AGranted)
{
    TJSON_Client& client = RequireClient("UpdateTokens");
    // One grant serves every business of the agent.
    if (!client.AgentRef.isEmpty()) {
        UpdateAgentTokens(client.AgentRef, AAccessToken, ARefreshToken, AGranted);
        return;
    }
    client.AccessToken = AAccessToken;
    client.RefreshToken = ARefreshToken;
    if (AGranted.isValid())
        client.AuthorityGranted = AGranted;
    WriteBackClient();
}

void TClientIO::UpdateTokensOf(int AIndex, const QString& AVrn, const QString& AAccessToken,
                               const QString& ARefreshToken)
{
    RequireOwner();
    if (AIndex == FClientIndex && FClient) {
        if (FClient->Vrn == AVrn)
            UpdateTokens(AAccessToken, ARefreshToken);
        return;
    }
    std::optional<TJSON_Client> client = TStoreSnapshot{FClients, FAgents}.ClientAt(AIndex);
    if (!client || client->Deleted || client->Vrn != AVrn)
        return;
    if (!client->AgentRef.isEmpty()) {
        UpdateAgentTokens(client->AgentRef, AAccessToken, ARefreshToken, QDate());
        return;
    }
    client->AccessToken = AAccessToken;
    client->RefreshToken = ARefreshToken;
    FClients[AIndex] = client->ToJsonString();
    SaveClients();
}

void TClientIO::UpdateAgentTokens(const QString& AAgentRef, const QString& AAccessToken,
                                  const QString& ARefreshToken, const QDate& AGranted)
{
    TJSON_Agent agent;
    const int index = FindAgent(AAgentRef, &agent);
    if (index < 0)
        return;
    agent.AccessToken = AAccessToken;
    agent.RefreshToken = ARefreshToken;
    if (AGranted.isValid())
        agent.AuthorityGranted = AGranted;
    FAgents[index] = agent.ToJsonString();
    SaveAgents();
}

void TClientIO::AddSubmissionReceipt(const QString& AChargeRefNumber, const QString& AFormBundleNumber,
                                     const QString& APaymentIndicator, const QString& APeriodKey,
                                     const QString& AProcessingDate, const QString& AReceiptID,
                                     const QString& AReceiptTimeStamp)
{
    RequireClient("AddSubmissionReceipt")
        .AddSubmissionReceipt(AChargeRefNumber, AFormBundleNumber, APaymentIndicator, APeriodKey,
                              AProcessingDate, AReceiptID, AReceiptTimeStamp);
    WriteBackClient();
}

std::optional<TJSON_ClientSubmissionReceipt> TClientIO::GetLocalReceipt(const QString& APeriodKey) const
{
    if (!FClient)
        return std::nullopt;
    for (const TJSON_ClientSubmissionReceipt& receipt : FClient->SubmissionReceipts) {
        if (SameText(receipt.PeriodKey, APeriodKey))
            return receipt;
    }
    return std::nullopt;
}

int TClientIO::GetAgentIndex(const QString& ASearchRef) const
{
    return FindAgent(ASearchRef, nullptr);
}

bool TClientIO::GetAgentDetails(const QString& ASearchRef, QString& AReference, QString& AVrn,
                                QString& AAddress, QString& AAdditionalInfo, QString& AGUID) const
{
    TJSON_Agent agent;
    if (FindAgent(ASearchRef, &agent) < 0)
        return false;
    AReference = agent.Reference;
    AVrn = agent.Vrn;
    AAddress = agent.Address;
    AAdditionalInfo = agent.AdditionalInfo;
    AGUID = agent.GUID;
    return true;
}

QString TClientIO::GetAgentReferences() const
{
    QStringList references;
    for (const QString& line : FAgents) {
        TJSON_Agent agent;
        if (ReadLine(line, agent))
            references.append(agent.Reference);
    }
    return ToCommaText(references);
}

void TClientIO::UpdateAgentReference(const QString& AAgent, const QString& AReference, const QString& AVrn,
                                     const QString& AAddress, const QString& AAdditionalInfo)
{
    if (TrimBlanks(AReference).isEmpty())
        return;
    TJSON_Agent agent; // a new agent keeps the GUID made here
    const int index = FindAgent(AAgent, &agent);
    agent.AdditionalInfo = AAdditionalInfo;
    agent.Address = AAddress;
    agent.Reference = AReference;
    agent.Vrn = AVrn;
    if (index < 0) {
        FAgents.append(agent.ToJsonString());
    } else {
        FAgents[index] = agent.ToJsonString();
        if (!FClients.isEmpty())
            RepointClients(AAgent, AReference);
    }
    SaveAgents();
}

void TClientIO::DeleteAgent(const QString& AReference)
{
    const int index = FindAgent(AReference, nullptr);
    if (index < 0)
        return;
    FAgents.removeAt(index);
    SaveAgents();
    if (!FClients.isEmpty())
        RepointClients(AReference, QString());
}

void TClientIO::RepointClients(const QString& from, const QString& to)
{
    // An empty reference means "no agent": such businesses are never attached to an agent.
    if (!from.isEmpty()) {
        for (QString& line : FClients) {
            TJSON_Client client;
            // Deleted businesses keep the reference they had.
            if (ReadLine(line, client) && !client.Deleted && SameText(client.AgentRef, from)) {
                client.AgentRef = to;
                line = client.ToJsonString();
            }
        }
    }
    SaveClients();
    SetClientIndex(FClientIndex);
}

void TClientIO::WriteBackClient()
{
    const TJSON_Client& client = RequireClient("WriteBackClient");
    Q_ASSERT(FClientIndex >= 0 && FClientIndex < FClients.size());
    FClients[FClientIndex] = client.ToJsonString();
    SaveClients();
}

int TClientIO::AddClient(const TJSON_Client& AClient)
{
    FClients.append(AClient.ToJsonString());
    SaveClients();
    return static_cast<int>(FClients.size() - 1);
}

QList<TClientListItem> TClientIO::ListClients() const
{
    QList<TClientListItem> items;
    for (qsizetype i = 0; i < FClients.size(); ++i) {
        TClientListFields client;
        if (ReadLine(FClients.at(i), client) && !client.Deleted)
            items.append({static_cast<int>(i), client.SearchRef});
    }
    return items;
}
