/*
 * Tests the settings layer over App.ini: defaults when the file is missing, every key of the table
 * keeping its own value, and refusal to use a key as the wrong kind. Keys are reached by casting
 * the indices 0 to SettingKeyCount-1. Each has a SettingKind and is read and written through the
 * bool or the string pair that matches it.
 */
#include "app/Settings.h"

#include "app/Global.h"
#include "app/IniAccess.h"
#include "base/Error.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { FreshDataFolder(); }
};

TSettingKey Key(int index)
{
    return static_cast<TSettingKey>(index);
}

} // namespace

TEST_F(SettingsTest, DefaultsOfAMissingFile)
{
    EXPECT_TRUE(TestSession().Settings().ReadBoolSetting(TSettingKey::ShowHints));
    EXPECT_FALSE(TestSession().Settings().ReadBoolSetting(TSettingKey::NoSSPreviewInfo));
    EXPECT_FALSE(TestSession().Settings().ReadBoolSetting(TSettingKey::AgentsUpgraded));
    // Data defaults to the default data folder, not to an empty string.
    EXPECT_EQ(TestSession().Settings().ReadSetting(TSettingKey::Data),
              TestSession().Paths().DefaultDataFolder);
    EXPECT_EQ(TestSession().Settings().ReadSetting(TSettingKey::Client), QString());
    EXPECT_FALSE(QFileInfo::exists(TestSession().Paths().AppIniFile)) << "reads never create the file";
}

// Each key keeps its own value: two keys sharing a name or a slot of the table would overwrite
// each other.
TEST_F(SettingsTest, EveryKeyKeepsItsOwnValue)
{
    for (int i = 0; i < SettingKeyCount; ++i) {
        // Bools alternate by index and strings carry the index. If two keys shared an INI name or
        // a table slot, the second pass would read the other key's value.
        const bool written =
            SettingKind(Key(i)) == TSettingKind::Bool
                ? TestSession().Settings().WriteBoolSetting(Key(i), i % 2 == 0)
                : TestSession().Settings().WriteSetting(Key(i), QStringLiteral("Zoë %1").arg(i));
        EXPECT_TRUE(written) << i;
    }
    for (int i = 0; i < SettingKeyCount; ++i) {
        if (SettingKind(Key(i)) == TSettingKind::Bool)
            EXPECT_EQ(TestSession().Settings().ReadBoolSetting(Key(i)), i % 2 == 0)
                << qPrintable(SettingName(Key(i)));
        else
            EXPECT_EQ(TestSession().Settings().ReadSetting(Key(i)), QStringLiteral("Zoë %1").arg(i))
                << qPrintable(SettingName(Key(i)));
    }
}

TEST_F(SettingsTest, AKeyIsUsedOnlyAsItsKind)
{
    // Using a bool key as a string, or a string key as a bool, throws EQuillonError, and the file
    // is not created as a result.
    EXPECT_THROW(TestSession().Settings().ReadSetting(TSettingKey::ShowHints), EQuillonError);
    EXPECT_THROW(TestSession().Settings().WriteBoolSetting(TSettingKey::Data, true), EQuillonError);
    EXPECT_FALSE(QFileInfo::exists(TestSession().Paths().AppIniFile));
}
