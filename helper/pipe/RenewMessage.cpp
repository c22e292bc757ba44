/*
 * Turns a renew line into a list of session renewals, in the order of the text. readMessage parses
 * the line, checks its type and wipes the tree after renewalsFrom has copied out what it needs. A
 * bad element is skipped without affecting the others, and a repeated serverId gives one renewal
 * each time.
 */
#include "pipe/RenewMessage.h"

#include "pipe/RelayEntryFields.h"

namespace sluicer {

namespace {

std::vector<SessionRenewal> renewalsFrom(const JsonValue& document)
{
    std::vector<SessionRenewal> renewals;
    const JsonValue* relays = document.member("relays");
    if (!relays || relays->kind() != JsonValue::Kind::Array)
        return renewals;
    for (const JsonValue& element : relays->elements()) {
        const std::int64_t serverId = RelayEntryFields::wholeNumberOrMinusOne(element, "serverId");
        const std::optional<std::int64_t> lifetime = RelayEntryFields::lifetimeMs(element);
        if (serverId < 0 || !lifetime)
            continue;
        std::optional<SessionMaterial> session = RelayEntryFields::session(element);
        // The id is at most 2147483647 here, so the cast keeps its value.
        if (session)
            renewals.push_back({static_cast<std::int32_t>(serverId), std::move(*session), *lifetime});
    }
    return renewals;
}

} // namespace

std::vector<SessionRenewal> parseRenewMessage(std::string_view line)
{
    return RelayEntryFields::readMessage<std::vector<SessionRenewal>>(line, "renew", renewalsFrom);
}

} // namespace sluicer
