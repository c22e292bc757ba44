/*
 * Holds a JSON tree in which each value keeps separate slots for text, number, elements and
 * members, and the kind says which one counts. Changing a value always goes through setNull, so
 * the old content is overwritten before the new kind is set. Lookups scan members in order and
 * stop at the first match, so a later duplicate is never seen.
 */
#include "pipe/JsonValue.h"

#include "pipe/SecretWipe.h"

namespace sluicer {

const JsonValue* JsonValue::member(std::string_view key) const
{
    for (const Member& member : m_members) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

std::optional<std::string_view> JsonValue::stringMember(std::string_view key) const
{
    const JsonValue* value = member(key);
    if (!value || value->kind() != Kind::String)
        return std::nullopt;
    return std::string_view(value->text());
}

std::optional<double> JsonValue::numberMember(std::string_view key) const
{
    const JsonValue* value = member(key);
    if (!value || value->kind() != Kind::Number)
        return std::nullopt;
    return value->number();
}

void JsonValue::setNull()
{
    // wipe leaves the kind alone, so it is reset here.
    wipe();
    m_kind = Kind::Null;
}

void JsonValue::setBoolean(bool value)
{
    setNull();
    m_kind = Kind::Boolean;
    m_boolean = value;
}

void JsonValue::setNumber(double value)
{
    setNull();
    m_kind = Kind::Number;
    m_number = value;
}

std::string& JsonValue::makeString()
{
    setNull();
    m_kind = Kind::String;
    return m_text;
}

std::vector<JsonValue>& JsonValue::makeArray()
{
    setNull();
    m_kind = Kind::Array;
    return m_elements;
}

std::vector<JsonValue::Member>& JsonValue::makeObject()
{
    setNull();
    m_kind = Kind::Object;
    return m_members;
}

void JsonValue::wipe()
{
    wipeSecret(m_text);
    // Children are wiped before the vectors are cleared; clearing first would free their strings
    // with the bytes still in them.
    for (JsonValue& element : m_elements)
        element.wipe();
    for (Member& member : m_members) {
        wipeSecret(member.first);
        member.second.wipe();
    }
    m_elements.clear();
    m_members.clear();
    m_boolean = false;
    m_number = 0.0;
}

} // namespace sluicer
