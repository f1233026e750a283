#pragma once

#include "records/Session.h"

#include <QString>
#include <QStringList>

// What the business window does apart from its widgets. Lookups use the access token of the
// business selected in the main window, whatever business is being edited; transport failures
// raise EQuillonError.

// The agent list: every agent's reference and the item "None", in alphabetical order (letter
// case ignored).
QStringList AgentBoxItems(TSession& ASession);

// The agent reference the agent box stands for: empty when it is blank or "None" in any letter
// case, otherwise its text without surrounding spaces.
QString AgentRefFromBox(const QString& AText);

// True when the agent box names no agent ("None" or blank) or an agent of the store.
bool AgentBoxAcceptable(TSession& ASession, const QString& AText);

// The GUID of the agent the reference names; empty when none does.
QString AgentGuid(TSession& ASession, const QString& AReference);

// The reference of the agent holding the GUID; empty when none does (or for an empty GUID).
QString AgentReferenceByGuid(TSession& ASession, const QString& AGUID);

// What a new test organisation adds to the address: its non-empty lines and postcode, an empty
// line, then the sign-in details "UserId: " and "Password: ".
QStringList TestOrganisationAddressLines(const QString& ALine1, const QString& ALine2, const QString& ALine3,
                                         const QString& APostcode, const QString& AUserId,
                                         const QString& APassword);

// The proof that the number was checked on behalf of the agent the box names: the consultation
// number of the agent's verified lookup, or empty. AWithFirstLookup first makes sure, quietly,
// that the number is well formed and known to HMRC. A number HMRC does not know leaves the proof
// empty without a word; other failures of the lookups are reported. Without an access token
// nothing is asked and the proof is empty.
QString FetchCheckProof(TSession& ASession, const QString& AVrn, const QString& AAgentText,
                        bool AWithFirstLookup);

// The proof once the agent box changed to AAgentText. The same agent as AGUID keeps AProof; another
// one, or none, empties it; an empty proof is fetched again when the agent has a well-formed
// number. AGUID becomes the agent's GUID, or empty.
QString ProofAfterAgentChange(TSession& ASession, const QString& AVrn, const QString& AAgentText,
                              const QString& AProof, QString& AGUID);

// The business as the window's boxes hold it.
struct TBusinessValues
{
    QString Vrn;
    QString Name;
    QStringList AddressLines;
    QStringList NotesLines;
    QString AgentText;
    QString ConsultationNumber;
};

// Adds a business (no tokens, no receipts), or changes the current one keeping its tokens,
// receipts and spreadsheet settings; Clients.dat is saved. Gives the business's position.
int SaveBusiness(TSession& ASession, bool AAdd, const TBusinessValues& AValues);
