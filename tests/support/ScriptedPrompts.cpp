#include "ScriptedPrompts.h"

TScriptedPrompts::TScriptedPrompts()
{
    SetPromptHandler(this);
}

TScriptedPrompts::~TScriptedPrompts()
{
    SetPromptHandler(nullptr);
}

int TScriptedPrompts::prompt(const TPromptRequest& request)
{
    prompts.append(request);
    busyWhenShown.append(busy);
    return answers.isEmpty() ? request.defaultButton : answers.takeFirst();
}

void TScriptedPrompts::openUrl(const QString& address)
{
    opened.append(address);
}

void TScriptedPrompts::setBusy(bool value)
{
    busy = value;
    ++busyChanges;
}

QStringList TScriptedPrompts::texts() const
{
    QStringList result;
    for (const TPromptRequest& request : prompts)
        result.append(request.text);
    return result;
}
