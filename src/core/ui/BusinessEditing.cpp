/*
 * Holds the business window's work apart from its widgets: filling and reading the agent box,
 * finding agents by reference or GUID, fetching HMRC's proof that a number was checked for an
 * agent, and saving the business. The two proof functions chain: ProofAfterAgentChange decides
 * whether the kept proof still fits the box's agent and calls FetchCheckProof when it does not.
 * SaveBusiness either adds a fresh client record or fills the store's current one in place and
 * writes it back.
 */
#include "BusinessEditing.h"

#include "base/Error.h"
#include "hmrc/FailureReport.h"
#include "hmrc/VatNumberChecks.h"
#include "records/Session.h"
#include "text/AsciiText.h"
#include "text/CommaText.h"

#include <algorithm>
#include <memory>

namespace {

QString AccessToken(TSession& ASession)
{
    return ASession.Store().GetToken(TClientIO_Token::ciotAccess);
}

// Keeps the given strings in order and skips the empty ones; each pointer is dereferenced without
// a check, so none may be null.
QStringList NonEmpty(std::initializer_list<const QString*> values)
{
    QStringList lines;
    for (const QString* value : values) {
        if (!value->isEmpty())
            lines.append(*value);
    }
    return lines;
}

// The agent the text names, with its number and GUID.
struct TNamedAgent
{
    bool Found = false;
    QString Vrn;
    QString GUID;
};

TNamedAgent NamedAgent(TSession& ASession, const QString& AText)
{
    TNamedAgent agent;
    QString reference, address, notes;
    // The reference, address and notes are read only to fill the call and are then dropped; Found
    // takes the call's result.
    agent.Found = ASession.Store().GetAgentDetails(AText, reference, agent.Vrn, address, notes, agent.GUID);
    return agent;
}

} // namespace

QStringList AgentBoxItems(TSession& ASession)
{
    // "None" is added before sorting, so it takes its place among the references by its letters,
    // e.g. between "Alpha" and "Zeta". Equal references, ignoring case, keep their order from the
    // store.
    QStringList items = FromCommaText(ASession.Store().GetAgentReferences());
    items.append(QStringLiteral("None"));
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return items;
}

QString AgentRefFromBox(const QString& AText)
{
    const QString text = AText.trimmed();
    // E.g. "  none " trims to "none", which matches "None" ignoring case, so no reference is
    // given.
    return SameText(text, QLatin1StringView("None")) ? QString() : text;
}

bool AgentBoxAcceptable(TSession& ASession, const QString& AText)
{
    const QString reference = AgentRefFromBox(AText);
    // An empty reference passes without asking the store; any other must have an index of 0 or
    // more.
    return reference.isEmpty() || ASession.Store().GetAgentIndex(reference) >= 0;
}

QString AgentGuid(TSession& ASession, const QString& AReference)
{
    return NamedAgent(ASession, AReference).GUID;
}

QString AgentReferenceByGuid(TSession& ASession, const QString& AGUID)
{
    // The early return keeps an empty GUID from matching a stored agent whose GUID is also empty.
    if (AGUID.isEmpty())
        return QString();
    for (const QString& line : ASession.Store().Agents()) {
        // Each stored line is parsed on its own: a line that does not parse gives null and is
        // passed over. The first agent with the GUID wins.
        const std::unique_ptr<TJSON_Agent> agent = TJSON_Agent::FromJsonString(line);
        if (agent && agent->GUID == AGUID)
            return agent->Reference;
    }
    return QString();
}

QStringList TestOrganisationAddressLines(const QString& ALine1, const QString& ALine2, const QString& ALine3,
                                         const QString& APostcode, const QString& AUserId,
                                         const QString& APassword)
{
    QStringList lines = NonEmpty({&ALine1, &ALine2, &ALine3, &APostcode});
    // The empty string makes the blank line between the address and the sign-in lines. The user ID
    // and password lines are added even when their values are empty.
    lines << QString() << QStringLiteral("UserId: ") + AUserId << QStringLiteral("Password: ") + APassword;
    return lines;
}

QString FetchCheckProof(TSession& ASession, const QString& AVrn, const QString& AAgentText,
                        bool AWithFirstLookup)
{
    // The proof is fetched on the way: a number nobody knows just leaves it empty.
    const auto reportUnlessNotFound = [&ASession](const TRequestFailure& failure) {
        if (failure.kind != TFailureKind::VrnNotFound)
            ReportFailure(ASession, failure);
    };
    // Without authority HMRC could only refuse the lookups: the proof stays empty, as when one fails.
    if (AccessToken(ASession).isEmpty())
        return QString();
    if (AWithFirstLookup) {
        if (!IsValidVrn(AVrn))
            return QString();
        // found tests false on failure; its Failure() then tells whether the number is merely
        // unknown to HMRC.
        if (const TOutcome<TVrnDetails> found = CheckVrnSimple(ASession, AVrn, AccessToken(ASession));
            !found) {
            reportUnlessNotFound(found.Failure());
            return QString();
        }
    }
    const TNamedAgent agent = NamedAgent(ASession, AAgentText);
    // Without a stored agent, or with a malformed agent number, the verified lookup is not asked.
    if (!agent.Found || !IsValidVrn(agent.Vrn))
        return QString();
    const TOutcome<TVrnDetails> verified = CheckVrnVerified(ASession, AVrn, agent.Vrn, AccessToken(ASession));
    if (!verified) {
        reportUnlessNotFound(verified.Failure());
        return QString();
    }
    return verified->consultationNumber;
}

QString ProofAfterAgentChange(TSession& ASession, const QString& AVrn, const QString& AAgentText,
                              const QString& AProof, QString& AGUID)
{
    const TNamedAgent agent = NamedAgent(ASession, AAgentText);
    QString proof = AProof;
    // The proof is kept only while the box names the agent remembered in AGUID. E.g. AGUID "g1"
    // with the box now naming the agent whose GUID is "g2" clears it.
    if (!agent.Found || agent.GUID != AGUID)
        proof.clear();
    AGUID = agent.Found ? agent.GUID : QString();
    // The refetch passes true, so the business's own number is checked before the verified lookup.
    if (proof.isEmpty() && agent.Found && IsValidVrn(agent.Vrn))
        proof = FetchCheckProof(ASession, AVrn, AAgentText, true);
    return proof;
}

int SaveBusiness(TSession& ASession, bool AAdd, const TBusinessValues& AValues)
{
    // Adding and changing share this fill, so both write the same six fields. An agent box reading
    // "None" stores an empty AgentRef.
    const auto fill = [&AValues](TJSON_Client& client) {
        client.AdditionalInfo = ToCommaText(AValues.NotesLines);
        client.Address = ToCommaText(AValues.AddressLines);
        client.AgentRef = AgentRefFromBox(AValues.AgentText);
        client.ConsultationNumber = AValues.ConsultationNumber;
        client.SearchRef = AValues.Name;
        client.Vrn = AValues.Vrn;
    };
    if (AAdd) {
        TJSON_Client client;
        fill(client);
        // A new record starts from a default TJSON_Client, so every field the fill leaves alone
        // keeps its default; AddClient's result is given as the position.
        return ASession.Store().AddClient(client);
    }
    // A change edits the store's current record in place, so the fields the fill does not touch
    // stay as they were.
    TJSON_Client* client = ASession.Store().Client();
    if (!client)
        throw EQuillonError(QStringLiteral("SaveBusiness: no business is selected."));
    fill(*client);
    // The record is written back before its index is read, so the position given belongs to the
    // saved record.
    ASession.Store().WriteBackClient();
    return ASession.Store().ClientIndex();
}
