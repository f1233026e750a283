/*
 * Turns the agents window's three flags into one state, then that state into which parts are
 * enabled and what the captions and placeholder say. The window calls AgentsState first and passes
 * its result to AgentsLook. The window then only copies the returned look onto its widgets.
 */
#include "AgentsState.h"

TAgentsState AgentsState(bool AAdding, bool AModified, bool AAgentChosen)
{
    if (AAdding)
        return TAgentsState::Adding;
    if (AModified)
        return TAgentsState::Modifying;
    return AAgentChosen ? TAgentsState::AgentChosen : TAgentsState::NoAgent;
}

TAgentsLook AgentsLook(TAgentsState AState)
{
    TAgentsLook look;
    // Both editing states lock the agent panel and enable Save, and the close button then cancels.
    // Delete needs a chosen agent while browsing, so it stays off while editing.
    const bool editing = AState == TAgentsState::Adding || AState == TAgentsState::Modifying;
    look.AgentPanelEnabled = !editing;
    look.DeleteEnabled = AState == TAgentsState::AgentChosen;
    look.DetailsEnabled = AState != TAgentsState::NoAgent;
    look.SaveEnabled = editing;
    look.CloseCaption = editing ? QStringLiteral("Cancel") : QStringLiteral("Close");
    look.CloseHintKey = editing ? QStringLiteral("CancelButtonAgent") : QStringLiteral("CloseButtonAgent");
    if (AState == TAgentsState::Adding)
        look.AgentTextHint = QStringLiteral(" Adding...");
    else if (AState == TAgentsState::Modifying)
        look.AgentTextHint = QStringLiteral(" Modifying...");
    return look;
}

bool AgentLookupEnabled(bool AHasToken, const QString& AVrn)
{
    return AHasToken && !AVrn.isEmpty();
}
