#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace platform {

// User-scoped protection of small secrets at rest: what one user protects, only
// that user can unprotect, and a changed byte makes the blob unreadable.
//
// On Linux the secret is sealed with AES-256-GCM under a random key that lives
// in a key file of the user's own folder (the product's data folder). Anyone
// who can read that file as the user can unprotect, exactly as any program
// running as the same Windows user can; no other user can.
//
// Blob layout (every field before the nonce is authenticated, with the user id):
//
//   offset  size  field
//   0       4     magic "QVDP"
//   4       1     version, 1
//   5       1     description length n (0..255)
//   6       n     description (informational, as given to protect)
//   6+n     12    nonce, random per blob
//   18+n    c     ciphertext, as long as the plain text
//   18+n+c  16    GCM tag
//
//   associated data = bytes [0, 6+n) followed by the real user id as 4 bytes,
//   big-endian
//
// The key file <folder>/protection.key holds exactly 32 bytes. It is created on
// the first protect, atomically (a private temporary file linked to the final
// name, which never replaces an existing file), so processes racing to create
// it all end up with the same key. It is opened without following a symlink
// and used only when it is a regular file of exactly 32 bytes, owned by the
// user, with no permission for group or others. A key file that fails those
// checks is never replaced, since blobs may depend on it: protect and
// unprotect both fail until someone removes it. For the saved session this
// means the user signs in again and the sign-in is not remembered.
enum class ProtectionStatus {
    Ok,
    KeyMissing,     // unprotect without a key file: nothing protected here can be opened
    KeyRejected,    // the key file failed the checks above
    KeyUnavailable, // the folder or key file could not be opened, read or created; see error
    InvalidInput,   // description longer than 255 bytes, or plain text too large
    Malformed,      // not a blob of this format: too short, other magic or version
    NotAuthentic,   // the tag did not verify: tampered, another user's, or another key
    CryptoFailure,  // the cipher or the random source failed
};

struct ProtectResult {
    ProtectionStatus status = ProtectionStatus::CryptoFailure;
    int error = 0; // errno of the failing call, for KeyUnavailable
    std::vector<std::uint8_t> blob;
    bool ok() const { return status == ProtectionStatus::Ok; }
};

struct UnprotectResult {
    ProtectionStatus status = ProtectionStatus::CryptoFailure;
    int error = 0; // errno of the failing call, for KeyUnavailable
    std::vector<std::uint8_t> plain;
    std::string description;
    bool ok() const { return status == ProtectionStatus::Ok; }
};

struct KeyCopyResult {
    ProtectionStatus status = ProtectionStatus::CryptoFailure;
    int error = 0;        // errno of the failing call, for KeyUnavailable
    bool created = false; // the key file was made by this copy
    bool ok() const { return status == ProtectionStatus::Ok; }
};

// 32 bytes of key material, wiped when the object ends. Neither copied nor
// moved, so no stray copy outlives it.
class ProtectionKey {
public:
    static constexpr std::size_t Size = 32;

    ProtectionKey() = default;
    explicit ProtectionKey(const std::array<std::uint8_t, Size>& bytes) : m_bytes(bytes) {}
    ~ProtectionKey();
    ProtectionKey(const ProtectionKey&) = delete;
    ProtectionKey& operator=(const ProtectionKey&) = delete;

    std::uint8_t* data() { return m_bytes.data(); }
    const std::uint8_t* data() const { return m_bytes.data(); }

private:
    std::array<std::uint8_t, Size> m_bytes{};
};

class DataProtection {
public:
    static constexpr std::size_t NonceSize = 12;
    static constexpr std::size_t TagSize = 16;
    static constexpr std::size_t MaxDescriptionSize = 255;
    static constexpr char KeyFileName[] = "protection.key";

    using Nonce = std::array<std::uint8_t, NonceSize>;

    // folder: where the key file lives; it must exist (it is never created
    // here). uid: the user whose blobs these are, the real user id by default.
    explicit DataProtection(std::string folder, uid_t uid = ::getuid());

    // Seals the plain text under the user's key, creating the key file when
    // there is none yet. An existing key file is never rewritten.
    ProtectResult protect(const std::vector<std::uint8_t>& plain, const std::string& description) const;
    // Never creates a key file: a blob cannot depend on a key that did not exist.
    UnprotectResult unprotect(const std::vector<std::uint8_t>& blob) const;

    std::string keyFilePath() const;

    // Gives `folder` (which must exist) this folder's key, so that what was
    // protected here opens there too: a private copy made as the key file is
    // (never replacing a file), or the same key already there. KeyMissing when
    // this folder has no key; KeyRejected when either key file fails the
    // checks, or `folder` holds another key, which is never replaced.
    KeyCopyResult copyKeyTo(const std::string& folder) const;

    // The blob layer on its own, with the key and nonce given: public so that
    // the layout can be checked against vectors computed elsewhere.
    static ProtectResult seal(const ProtectionKey& key, const Nonce& nonce, uid_t uid,
        const std::vector<std::uint8_t>& plain, const std::string& description);
    static UnprotectResult open(const ProtectionKey& key, uid_t uid, const std::vector<std::uint8_t>& blob);

private:
    std::string m_folder;
    uid_t m_uid;
};

} // namespace platform
