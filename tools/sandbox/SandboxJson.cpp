#include "SandboxJson.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace sandbox {

TJson TJson::Bool(bool value)
{
    TJson json;
    json.kind = Kind::Bool;
    json.boolean = value;
    return json;
}

TJson TJson::Number(std::string text)
{
    TJson json;
    json.kind = Kind::Number;
    json.text = std::move(text);
    return json;
}

TJson TJson::Number(long long value)
{
    return Number(std::to_string(value));
}

TJson TJson::String(std::string value)
{
    TJson json;
    json.kind = Kind::String;
    json.text = std::move(value);
    return json;
}

TJson TJson::Array()
{
    TJson json;
    json.kind = Kind::Array;
    return json;
}

TJson TJson::Object()
{
    TJson json;
    json.kind = Kind::Object;
    return json;
}

TJson& TJson::set(const std::string& name, TJson value)
{
    kind = Kind::Object;
    for (auto& member : members) {
        if (member.name == name) {
            member.value = std::move(value);
            return member.value;
        }
    }
    members.emplace_back(name, std::move(value));
    return members.back().value;
}

const TJson* TJson::find(const std::string& name) const
{
    if (kind != Kind::Object)
        return nullptr;
    for (const auto& member : members) {
        if (member.name == name)
            return &member.value;
    }
    return nullptr;
}

const TJson* TJson::path(const std::string& dotted) const
{
    const TJson* node = this;
    std::size_t start = 0;
    while (node) {
        const std::size_t dot = dotted.find('.', start);
        node = node->find(dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return node;
}

std::string TJson::str(const std::string& dotted) const
{
    const TJson* node = path(dotted);
    if (!node || (node->kind != Kind::String && node->kind != Kind::Number))
        return {};
    return node->text;
}

TJson& TJson::push(TJson value)
{
    kind = Kind::Array;
    items.push_back(std::move(value));
    return items.back();
}

namespace {

void Write(const TJson& json, rapidjson::Writer<rapidjson::StringBuffer>& writer)
{
    switch (json.kind) {
    case TJson::Kind::Null:
        writer.Null();
        break;
    case TJson::Kind::Bool:
        writer.Bool(json.boolean);
        break;
    case TJson::Kind::Number:
        writer.RawValue(json.text.data(), json.text.size(), rapidjson::kNumberType);
        break;
    case TJson::Kind::String:
        writer.String(json.text.data(), static_cast<rapidjson::SizeType>(json.text.size()));
        break;
    case TJson::Kind::Array:
        writer.StartArray();
        for (const TJson& item : json.items)
            Write(item, writer);
        writer.EndArray();
        break;
    case TJson::Kind::Object:
        writer.StartObject();
        for (const auto& member : json.members) {
            writer.Key(member.name.data(), static_cast<rapidjson::SizeType>(member.name.size()));
            Write(member.value, writer);
        }
        writer.EndObject();
        break;
    }
}

// Builds the tree from the reader's events; numbers arrive as their text.
class TBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TBuilder>
{
public:
    TJson root;

    bool Null() { return add(TJson::Null()); }
    bool Bool(bool value) { return add(TJson::Bool(value)); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        return add(TJson::Number(std::string(text, length)));
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return add(TJson::String(std::string(text, length)));
    }
    // Deeper nesting than any real body is refused, so the tree (freed recursively) stays shallow.
    static constexpr std::size_t kMaxDepth = 256;

    bool StartObject()
    {
        if (m_stack.size() >= kMaxDepth)
            return false;
        TJson* node = add(TJson::Object()) ? m_last : nullptr;
        m_stack.push_back(node);
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        m_key.assign(text, length);
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        m_stack.pop_back();
        return true;
    }
    bool StartArray()
    {
        if (m_stack.size() >= kMaxDepth)
            return false;
        TJson* node = add(TJson::Array()) ? m_last : nullptr;
        m_stack.push_back(node);
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        m_stack.pop_back();
        return true;
    }

private:
    bool add(TJson value)
    {
        if (m_stack.empty()) {
            root = std::move(value);
            m_last = &root;
        } else if (m_stack.back()->kind == TJson::Kind::Object) {
            // Duplicate names keep the first, as most JSON readers on the other side do.
            m_stack.back()->members.emplace_back(m_key, std::move(value));
            m_last = &m_stack.back()->members.back().value;
        } else {
            m_stack.back()->items.push_back(std::move(value));
            m_last = &m_stack.back()->items.back();
        }
        return true;
    }

    std::vector<TJson*> m_stack;
    TJson* m_last = nullptr;
    std::string m_key;
};

} // namespace

std::string TJson::write() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    Write(*this, writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool ParseJson(const std::string& text, TJson& out)
{
    TBuilder builder;
    rapidjson::Reader reader;
    rapidjson::StringStream stream(text.c_str());
    constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag |
                               rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;
    if (text.find('\0') != std::string::npos || reader.Parse<flags>(stream, builder).IsError())
        return false;
    // Only blanks may follow the value.
    for (std::size_t i = stream.Tell(); i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
            return false;
    }
    out = std::move(builder.root);
    return true;
}

std::string JsonQuote(const std::string& text)
{
    return TJson::String(text).write();
}

} // namespace sandbox
