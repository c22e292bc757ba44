// libFuzzer target: sluicer's JSON reader and both pipe-message readers on
// arbitrary lines. They must refuse or accept, never crash, hang or leak.
#include "pipe/ConfigMessage.h"
#include "pipe/JsonReader.h"
#include "pipe/RenewMessage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    sluicer::JsonValue document;
    sluicer::JsonReader::parseDocument(line, document);
    document.wipe();
    sluicer::parseConfigMessage(line);
    sluicer::parseRenewMessage(line);
    return 0;
}
