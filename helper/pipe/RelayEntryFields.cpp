/*
 * Reads and range-checks the fields that relay entries share, turning a missing or wrongly typed
 * member into a refusal value instead of an error. Numbers arrive as doubles, so each range is
 * checked before the cast, which is undefined for values the integer cannot hold.
 */
#include "pipe/RelayEntryFields.h"

namespace sluicer::RelayEntryFields {

namespace {

constexpr double HighestWholeNumber = 2147483647.0;

} // namespace

std::int64_t wholeNumberOrMinusOne(const JsonValue& object, std::string_view key)
{
    const std::optional<double> value = object.numberMember(key);
    // Written as a negated range so that NaN fails too; 7.9 passes and becomes 7.
    if (!value || !(*value >= 0.0 && *value <= HighestWholeNumber))
        return -1;
    return static_cast<std::int64_t>(*value);
}

std::optional<std::int64_t> lifetimeMs(const JsonValue& entry)
{
    const double validity = entry.numberMember("expiresInMs").value_or(0.0);
    if (!(validity > 0.0 && validity <= static_cast<double>(MaxLifetimeMs)))
        return std::nullopt;
    const auto whole = static_cast<std::int64_t>(validity);
    // A validity of 0.5 passes the check above but truncates to 0.
    if (whole <= 0)
        return std::nullopt;
    return whole;
}

std::optional<SessionMaterial> session(const JsonValue& entry)
{
    return SessionMaterial::decode(entry.stringMember("sessionId").value_or(""),
        entry.stringMember("ticket").value_or(""), entry.stringMember("sessionKey").value_or(""));
}

bool isMessageOfType(const JsonValue& document, std::string_view type)
{
    return document.kind() == JsonValue::Kind::Object && document.stringMember("type").value_or("") == type;
}

} // namespace sluicer::RelayEntryFields
