#pragma once

// The one-line JSON text of the business, agent and liabilities records. A record lists its
// properties once, in declaration order, through a static template
//     template <class Self, class V> static void Fields(Self& self, V& v)
// calling v("PropertyName", self.PropertyName) for each; reading and writing both follow that list.

#include "base/Error.h"
#include "text/AsciiText.h"

#include "json/JsonEvents.h"
#include "json/JsonValue.h"
#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

// Raised when a text is not one JSON object.
class EJsonConversionError : public EQuillonError
{
public:
    EJsonConversionError() : EQuillonError(QStringLiteral("The input value is not a valid Object")) {}
};

namespace RecordText {

// Writes a record as compact JSON: every property, keys named after the properties with their
// first letter in lower case, strings escaped to pure ASCII. A date is written "yyyy-MM-dd", and
// not at all while it is empty, so that records older than the date keep their text.
class TWriter
{
public:
    explicit TWriter(QString& out) : m_out(out) {}

    template <class R> void Object(const R& record)
    {
        const bool outerFirst = m_first;
        m_first = true;
        m_out.append(u'{');
        R::Fields(record, *this);
        m_out.append(u'}');
        m_first = outerFirst;
    }

    void operator()(const char* property, const QString& value)
    {
        Key(property);
        AppendJsonString(m_out, value, TJsonEscaping::Ascii);
    }
    void operator()(const char* property, const bool& value)
    {
        Key(property);
        m_out.append(value ? u"true" : u"false");
    }
    void operator()(const char* property, const QDate& value)
    {
        if (!value.isValid())
            return;
        Key(property);
        AppendJsonString(m_out, value.toString(Qt::ISODate), TJsonEscaping::Ascii);
    }
    template <class R> void operator()(const char* property, const QList<R>& items)
    {
        Key(property);
        m_out.append(u'[');
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                m_out.append(u',');
            Object(items.at(i));
        }
        m_out.append(u']');
    }
    template <class R> void operator()(const char* property, const R& record)
    {
        Key(property);
        Object(record);
    }

private:
    void Key(const char* property)
    {
        if (!m_first)
            m_out.append(u',');
        m_first = false;
        m_out.append(u'"');
        const char first = property[0];
        m_out.append(
            QLatin1Char(first >= 'A' && first <= 'Z' ? static_cast<char>(first + ('a' - 'A')) : first));
        m_out.append(QLatin1StringView(property + 1));
        m_out.append(u"\":");
    }

    QString& m_out;
    bool m_first = true;
};

// Reading: the parse events go straight into the record. Each open container has a sink; a
// member whose key names no property, or whose value is of a kind the property cannot hold, is
// passed over and leaves the property as it was. Later members with the same key win.

struct TScalar
{
    TJsonKind kind = TJsonKind::Null;
    bool boolean = false;
    QByteArrayView text; // strings and numbers, UTF-8
};

class TSink
{
public:
    virtual ~TSink() = default;
    virtual void Key(QByteArrayView) {}
    virtual void Scalar(const TScalar& value) = 0;
    // The sink for a nested container, or none to pass over it.
    virtual std::unique_ptr<TSink> StartObject() = 0;
    virtual std::unique_ptr<TSink> StartArray() = 0;
};

template <class R> class TObjectSink;
template <class R> class TListSink;

// Finds the index of the property a key names (ASCII letter case ignored); `only` limits the
// search to one index.
class TFieldFinder
{
public:
    TFieldFinder(QByteArrayView key, int only) : m_key(key), m_only(only) {}
    int found() const { return m_found; }

    template <class T> void operator()(const char* property, T&)
    {
        const int index = m_next++;
        if (m_found < 0 && (m_only < 0 || index == m_only) && SameText(m_key, QLatin1StringView(property)))
            m_found = index;
    }

private:
    QByteArrayView m_key;
    int m_only;
    int m_next = 0;
    int m_found = -1;
};

// Visits the property at one index: gives it a scalar, or opens it as a nested container.
class TFieldAt
{
public:
    enum class TAction { Scalar, Object, Array };
    TFieldAt(int index, TAction action, const TScalar* scalar = nullptr)
        : m_index(index), m_action(action), m_scalar(scalar)
    {}
    std::unique_ptr<TSink> sink;

    template <class T> void operator()(const char*, T& field)
    {
        if (m_next++ == m_index)
            Visit(field);
    }

private:
    void Visit(QString& field)
    {
        // Numbers become the text they were written with.
        if (m_action == TAction::Scalar &&
            (m_scalar->kind == TJsonKind::String || m_scalar->kind == TJsonKind::Number))
            field = QString::fromUtf8(m_scalar->text);
    }
    void Visit(QDate& field)
    {
        if (m_action != TAction::Scalar || m_scalar->kind != TJsonKind::String)
            return;
        const QDate date = QDate::fromString(QString::fromUtf8(m_scalar->text), Qt::ISODate);
        if (date.isValid())
            field = date;
    }
    void Visit(bool& field)
    {
        if (m_action == TAction::Scalar && m_scalar->kind == TJsonKind::Bool)
            field = m_scalar->boolean;
    }
    template <class R> void Visit(QList<R>& items)
    {
        if (m_action != TAction::Array)
            return;
        items.clear();
        sink = std::make_unique<TListSink<R>>(items);
    }
    template <class R> void Visit(R& record)
    {
        if (m_action != TAction::Object)
            return;
        record = R();
        sink = std::make_unique<TObjectSink<R>>(record);
    }

    int m_index;
    TAction m_action;
    const TScalar* m_scalar;
    int m_next = 0;
};

template <class R> class TObjectSink final : public TSink
{
public:
    explicit TObjectSink(R& record) : m_record(record) {}

    void Key(QByteArrayView key) override
    {
        // Keys mostly come in property order, so the property after the last one is tried first.
        TFieldFinder next(key, m_expected);
        R::Fields(m_record, next);
        m_field = next.found();
        if (m_field < 0) {
            TFieldFinder anywhere(key, -1);
            R::Fields(m_record, anywhere);
            m_field = anywhere.found();
        }
        if (m_field >= 0)
            m_expected = m_field + 1;
    }
    void Scalar(const TScalar& value) override
    {
        if (m_field >= 0) {
            TFieldAt at(m_field, TFieldAt::TAction::Scalar, &value);
            R::Fields(m_record, at);
        }
    }
    std::unique_ptr<TSink> StartObject() override { return Open(TFieldAt::TAction::Object); }
    std::unique_ptr<TSink> StartArray() override { return Open(TFieldAt::TAction::Array); }

private:
    std::unique_ptr<TSink> Open(TFieldAt::TAction action)
    {
        if (m_field < 0)
            return nullptr;
        TFieldAt at(m_field, action);
        R::Fields(m_record, at);
        return std::move(at.sink);
    }

    R& m_record;
    int m_expected = 0;
    int m_field = -1;
};

// An array of records: every object in it becomes one record; anything else is passed over.
template <class R> class TListSink final : public TSink
{
public:
    explicit TListSink(QList<R>& items) : m_items(items) {}
    void Scalar(const TScalar&) override {}
    std::unique_ptr<TSink> StartObject() override
    {
        return std::make_unique<TObjectSink<R>>(m_items.emplace_back());
    }
    std::unique_ptr<TSink> StartArray() override { return nullptr; }

private:
    QList<R>& m_items;
};

// Routes the parse events of one record text to the sinks; the outermost value must be an object
// (or null, which is no record).
class TRecordEvents final : public TJsonEvents
{
public:
    explicit TRecordEvents(std::unique_ptr<TSink> root) : m_root(std::move(root)) {}
    bool rootIsNull() const { return m_rootNull; }

    bool Null() override { return Scalar({TJsonKind::Null, false, {}}); }
    bool Bool(bool value) override { return Scalar({TJsonKind::Bool, value, {}}); }
    bool Number(QByteArrayView text) override { return Scalar({TJsonKind::Number, false, text}); }
    bool String(QByteArrayView text) override { return Scalar({TJsonKind::String, false, text}); }
    bool Key(QByteArrayView name) override
    {
        if (m_open.back())
            m_open.back()->Key(name);
        return true;
    }
    bool StartObject() override
    {
        if (m_open.empty()) {
            if (!m_root)
                return false; // a second value after the first
            m_open.push_back(std::move(m_root));
            return true;
        }
        m_open.push_back(m_open.back() ? m_open.back()->StartObject() : nullptr);
        return true;
    }
    bool StartArray() override
    {
        if (m_open.empty())
            return false; // not an object
        m_open.push_back(m_open.back() ? m_open.back()->StartArray() : nullptr);
        return true;
    }
    bool EndObject() override { return Close(); }
    bool EndArray() override { return Close(); }

private:
    bool Scalar(const TScalar& value)
    {
        if (m_open.empty()) {
            // A bare null is no record; any other bare value is not an object.
            m_rootNull = value.kind == TJsonKind::Null;
            return m_rootNull;
        }
        if (m_open.back())
            m_open.back()->Scalar(value);
        return true;
    }
    bool Close()
    {
        m_open.pop_back();
        return true;
    }

    std::unique_ptr<TSink> m_root;
    std::vector<std::unique_ptr<TSink>> m_open;
    bool m_rootNull = false;
};

enum class TParseResult { Record, NoRecord, NotObject };

// Reads a record from its text into `record` (which holds the defaults): empty or blank text and
// the literal null give no record; anything but one JSON object is NotObject. On NotObject the
// record may be partly filled and is to be thrown away.
template <class R> TParseResult Parse(QStringView text, R& record)
{
    if (IsBlank(text))
        return TParseResult::NoRecord;
    TRecordEvents events(std::make_unique<TObjectSink<R>>(record));
    if (!ParseJsonEvents(text.toUtf8(), events, TJsonSource::Sound))
        return TParseResult::NotObject;
    return events.rootIsNull() ? TParseResult::NoRecord : TParseResult::Record;
}

// The conversion as every record type offers it: a new record, none, or EJsonConversionError.
template <class R> std::unique_ptr<R> FromJsonString(QStringView text)
{
    auto record = std::make_unique<R>();
    switch (Parse(text, *record)) {
    case TParseResult::Record:
        return record;
    case TParseResult::NoRecord:
        return nullptr;
    case TParseResult::NotObject:
        break;
    }
    throw EJsonConversionError();
}

template <class R> QString ToJsonString(const R& record)
{
    QString out;
    out.reserve(256);
    TWriter writer(out);
    writer.Object(record);
    return out;
}

} // namespace RecordText
