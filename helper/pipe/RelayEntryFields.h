#pragma once

#include "pipe/JsonReader.h"
#include "pipe/JsonValue.h"
#include "pipe/SessionMaterial.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace sluicer {

// Field rules shared by the ConfigMessage and the RenewMessage readers.
namespace RelayEntryFields {

constexpr std::int64_t MaxLifetimeMs = 3600000;

// A number from 0 to 2147483647 gives its integer part; anything else -1.
std::int64_t wholeNumberOrMinusOne(const JsonValue& object, std::string_view key);
// The validity in whole milliseconds when above 0 and at most 3600000.
std::optional<std::int64_t> lifetimeMs(const JsonValue& entry);
// sessionId, ticket and sessionKey (strings; anything else reads as empty).
std::optional<SessionMaterial> session(const JsonValue& entry);
// The parsed line when it is an object whose "type" is that text.
bool isMessageOfType(const JsonValue& document, std::string_view type);

// Parses one pipe line and hands the tree to `read` when it is a message of
// that type; the tree's copies of key material are wiped either way.
template<typename Result, typename Read>
Result readMessage(std::string_view line, std::string_view type, Read read)
{
    JsonValue document;
    Result result{};
    if (JsonReader::parseDocument(line, document) && isMessageOfType(document, type))
        result = read(document);
    document.wipe();
    return result;
}

} // namespace RelayEntryFields

} // namespace sluicer
