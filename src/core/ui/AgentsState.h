#pragma once

#include <QString>

// The agents window's four states and what each one shows, apart from the widgets.
enum class TAgentsState {
    NoAgent,     // browsing with no agent chosen
    AgentChosen, // browsing one agent's saved details
    Adding,      // a new agent is being entered
    Modifying,   // the shown agent's details have been edited
};

// An edit while adding stays adding; the agent box is emptied once modifying, so an agent counts
// as chosen only while browsing.
TAgentsState AgentsState(bool AAdding, bool AModified, bool AAgentChosen);

struct TAgentsLook
{
    bool AgentPanelEnabled = false; // the agent box with "+" and "-"
    bool DeleteEnabled = false;
    bool DetailsEnabled = false; // the detail boxes, not Lookup
    bool SaveEnabled = false;
    QString CloseCaption;
    QString CloseHintKey;
    QString AgentTextHint; // the agent box's placeholder
};

TAgentsLook AgentsLook(TAgentsState AState);

// Lookup needs the selected business's access token and a number to look up.
bool AgentLookupEnabled(bool AHasToken, const QString& AVrn);
