// libFuzzer target: the saved session as it comes back from disk. The input
// is read twice: as a whole protected file (the blob layer must refuse it
// cleanly, or open it to exactly what sealing that plain text under the same
// nonce writes), and as the plain text inside a file sealed here, so that the
// fuzzer reaches the session reader past the tag. A session read back and
// saved again must read the same: whatever a damaged file gives, the next
// save writes it unchanged.
#include "account/SavedSessionCodec.h"
#include "desktop/DataProtection.h"

#include <QByteArray>
#include <QVariantMap>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr uid_t User = 1000;
constexpr std::size_t HeaderFixedSize = 6;

const platform::ProtectionKey& fixedKey()
{
    static const platform::ProtectionKey key([] {
        std::array<std::uint8_t, platform::ProtectionKey::Size> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        return bytes;
    }());
    return key;
}

platform::DataProtection::Nonce nonceOf(const std::vector<std::uint8_t>& blob, std::size_t descriptionSize)
{
    platform::DataProtection::Nonce nonce{};
    const std::size_t at = HeaderFixedSize + descriptionSize;
    for (std::size_t i = 0; i < nonce.size(); ++i)
        nonce[i] = blob[at + i];
    return nonce;
}

void readAsFile(const std::vector<std::uint8_t>& blob)
{
    const platform::UnprotectResult opened = platform::DataProtection::open(fixedKey(), User, blob);
    if (!opened.ok()) {
        require(opened.plain.empty());
        return;
    }
    const platform::ProtectResult again = platform::DataProtection::seal(fixedKey(),
        nonceOf(blob, opened.description.size()), User, opened.plain, opened.description);
    require(again.ok() && again.blob == blob);
    // Another user's reading of the same file is refused.
    require(!platform::DataProtection::open(fixedKey(), User + 1, blob).ok());
}

void readAsSession(const std::vector<std::uint8_t>& plain)
{
    const platform::DataProtection::Nonce nonce{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const platform::ProtectResult sealed = platform::DataProtection::seal(fixedKey(), nonce, User, plain,
        "Quorvel session");
    require(sealed.ok());
    const platform::UnprotectResult opened = platform::DataProtection::open(fixedKey(), User, sealed.blob);
    require(opened.ok() && opened.plain == plain);

    const QVariantMap session = SavedSessionCodec::decode(
        QByteArray(reinterpret_cast<const char*>(opened.plain.data()), static_cast<qsizetype>(opened.plain.size())));
    const QByteArray saved = SavedSessionCodec::encode(session);
    require(SavedSessionCodec::encode(SavedSessionCodec::decode(saved)) == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    readAsFile(bytes);
    readAsSession(bytes);
    return 0;
}
