#include "ui/AgentsState.h"

#include "support/QStringPrinting.h"

#include <gtest/gtest.h>

namespace {

struct TLookCase
{
    TAgentsState state;
    bool panel, remove, details, save;
    const char* caption;
    const char* hintKey;
    const char* textHint;
};

} // namespace

TEST(AgentsState, EachStateShowsItsPanelDetailsAndButtons)
{
    const TLookCase cases[] = {
        {TAgentsState::NoAgent, true, false, false, false, "Close", "CloseButtonAgent", ""},
        {TAgentsState::AgentChosen, true, true, true, false, "Close", "CloseButtonAgent", ""},
        {TAgentsState::Adding, false, false, true, true, "Cancel", "CancelButtonAgent", " Adding..."},
        {TAgentsState::Modifying, false, false, true, true, "Cancel", "CancelButtonAgent", " Modifying..."},
    };
    for (const TLookCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        const TAgentsLook look = AgentsLook(c.state);
        EXPECT_EQ(look.AgentPanelEnabled, c.panel);
        EXPECT_EQ(look.DeleteEnabled, c.remove);
        EXPECT_EQ(look.DetailsEnabled, c.details);
        EXPECT_EQ(look.SaveEnabled, c.save);
        EXPECT_EQ(look.CloseCaption, QString::fromLatin1(c.caption));
        EXPECT_EQ(look.CloseHintKey, QString::fromLatin1(c.hintKey));
        EXPECT_EQ(look.AgentTextHint, QString::fromLatin1(c.textHint));
    }
}

TEST(AgentsState, AddingOutranksAnEditAndAnEditOutranksTheChosenAgent)
{
    struct
    {
        bool adding, modified, chosen;
        TAgentsState expected;
    } const cases[] = {
        {false, false, false, TAgentsState::NoAgent},  {false, false, true, TAgentsState::AgentChosen},
        {true, false, false, TAgentsState::Adding},    {true, true, false, TAgentsState::Adding},
        {false, true, false, TAgentsState::Modifying}, {false, true, true, TAgentsState::Modifying},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentsState(c.adding, c.modified, c.chosen), c.expected)
            << c.adding << c.modified << c.chosen;
}

TEST(AgentsState, LookupNeedsATokenAndANumber)
{
    EXPECT_TRUE(AgentLookupEnabled(true, QStringLiteral("123456789")));
    EXPECT_FALSE(AgentLookupEnabled(true, QString()));
    EXPECT_FALSE(AgentLookupEnabled(false, QStringLiteral("123456789")));
}
