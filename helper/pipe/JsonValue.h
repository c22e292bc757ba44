#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sluicer {

// sluicer's JSON tree. Object members keep the order of the text and every
// duplicate; readers take the first member of a name, and a member of another
// kind than they expect counts as absent.
class JsonValue {
public:
    // Wire values of the kinds; may only grow.
    enum class Kind : std::uint8_t { Null = 0, Boolean = 1, Number = 2, String = 3, Array = 4, Object = 5 };
    using Member = std::pair<std::string, JsonValue>;

    Kind kind() const { return m_kind; }
    bool boolean() const { return m_boolean; }
    double number() const { return m_number; }
    const std::string& text() const { return m_text; }
    const std::vector<JsonValue>& elements() const { return m_elements; }
    const std::vector<Member>& members() const { return m_members; }

    // The first member with exactly this key, or nullptr.
    const JsonValue* member(std::string_view key) const;
    // The first member's text when it is a string.
    std::optional<std::string_view> stringMember(std::string_view key) const;
    // The first member's value when it is a number.
    std::optional<double> numberMember(std::string_view key) const;

    void setNull();
    void setBoolean(bool value);
    void setNumber(double value);
    std::string& makeString();
    std::vector<JsonValue>& makeArray();
    std::vector<Member>& makeObject();

    // Overwrites every string (keys included) with zeros before dropping it:
    // the configuration carries key material.
    void wipe();

private:
    Kind m_kind = Kind::Null;
    bool m_boolean = false;
    double m_number = 0.0;
    std::string m_text;
    std::vector<JsonValue> m_elements;
    std::vector<Member> m_members;
};

} // namespace sluicer
