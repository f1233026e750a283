#include "HmrcExamples.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

sandbox::TJson HmrcExample(const std::string& fileName)
{
    std::ifstream file(std::string(QUILLON_HMRC_EXAMPLES) + "/" + fileName);
    std::stringstream text;
    text << file.rdbuf();
    sandbox::TJson json;
    EXPECT_TRUE(file.good() && sandbox::ParseJson(text.str(), json)) << fileName;
    return json;
}

void ExpectSameJson(const sandbox::TJson& actual, const sandbox::TJson& expected, const std::string& where)
{
    using Kind = sandbox::TJson::Kind;
    ASSERT_EQ(static_cast<int>(actual.kind), static_cast<int>(expected.kind)) << where;
    switch (expected.kind) {
    case Kind::Bool:
        EXPECT_EQ(actual.boolean, expected.boolean) << where;
        break;
    case Kind::Number:
    case Kind::String:
        EXPECT_EQ(actual.text, expected.text) << where;
        break;
    case Kind::Array:
        ASSERT_EQ(actual.items.size(), expected.items.size()) << where;
        for (std::size_t i = 0; i < expected.items.size(); ++i)
            ExpectSameJson(actual.items[i], expected.items[i], where + "[" + std::to_string(i) + "]");
        break;
    case Kind::Object:
        for (const auto& member : expected.members) {
            const sandbox::TJson* found = actual.find(member.name);
            EXPECT_NE(found, nullptr) << where << "." << member.name << " missing";
            if (found)
                ExpectSameJson(*found, member.value, where + "." + member.name);
        }
        for (const auto& member : actual.members)
            EXPECT_NE(expected.find(member.name), nullptr) << where << "." << member.name << " not expected";
        break;
    case Kind::Null:
        break;
    }
}

void ExpectExample(const THttpResult& result, long status, const std::string& fileName)
{
    EXPECT_EQ(result.status, status) << fileName << ": " << result.body;
    ExpectSameJson(result.json(), HmrcExample(fileName), fileName);
}
