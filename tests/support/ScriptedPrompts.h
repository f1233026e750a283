#pragma once

#include "app/Prompts.h"

#include <QList>
#include <QStringList>

// Answers prompts from a script (button indexes; the default button once the script runs out)
// and records every prompt, opened address and busy change. Installed while it lives.
class TScriptedPrompts final : public TPromptHandler
{
public:
    TScriptedPrompts();
    ~TScriptedPrompts() override;

    int prompt(const TPromptRequest& request) override;
    void openUrl(const QString& address) override;
    void setBusy(bool busy) override;

    QList<TPromptRequest> prompts;
    QList<bool> busyWhenShown; // whether the busy cursor was up as each prompt came
    QStringList opened;
    QList<int> answers;
    int busyChanges = 0;
    bool busy = false;

    // Texts of the recorded prompts, in order.
    QStringList texts() const;
};
