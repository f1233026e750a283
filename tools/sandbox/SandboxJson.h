#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sandbox {

// A parsed JSON value that keeps every number exactly as written (HMRC's 8.10 stays "8.10"),
// and object members in their order.
struct TJson
{
    enum class Kind { Null, Bool, Number, String, Array, Object };
    struct TMember;

    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text; // number text or string value
    std::vector<TJson> items;
    std::vector<TMember> members;

    static TJson Null();
    static TJson Bool(bool value);
    static TJson Number(std::string text); // written verbatim
    static TJson Number(long long value);
    static TJson String(std::string value);
    static TJson Array();
    static TJson Object();

    bool isObject() const { return kind == Kind::Object; }
    bool isString() const { return kind == Kind::String; }
    bool isNumber() const { return kind == Kind::Number; }

    // Object members: set replaces a member of the same name or appends one.
    TJson& set(const std::string& name, TJson value);
    const TJson* find(const std::string& name) const;
    // Dotted path ("target.address.line1"); nullptr when any step is missing.
    const TJson* path(const std::string& dotted) const;
    // Text of a string or number member at a dotted path; empty when absent.
    std::string str(const std::string& dotted) const;
    TJson& push(TJson value);

    std::string write() const; // compact
};

// A named struct rather than std::pair: clang cannot instantiate pair<std::string, TJson> inside
// TJson's own definition, which fails the static checks of every file that includes this one.
struct TJson::TMember
{
    TMember(std::string name, TJson value) : name(std::move(name)), value(std::move(value)) {}
    std::string name;
    TJson value;
};

inline TJson TJson::Null()
{
    return {};
}

// Parses a whole text; false for anything that is not exactly one JSON value.
bool ParseJson(const std::string& text, TJson& out);

// JSON string literal of a text, quotes included.
std::string JsonQuote(const std::string& text);

} // namespace sandbox
