#pragma once

#include "app/Prompts.h"

#include <cstdio>

// Nothing may be shown while measuring: each prompt is counted and told on standard error instead.
class TCountingPrompts final : public TPromptHandler
{
public:
    int prompt(const TPromptRequest& request) override
    {
        ++shown;
        std::fprintf(stderr, "prompt: %s\n", qUtf8Printable(request.text));
        return request.defaultButton;
    }
    void openUrl(const QString&) override {}
    int shown = 0;
};
