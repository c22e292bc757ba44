/*
 * Seals and opens blobs with AES-256-GCM under a key read from a file in one folder. protect and
 * unprotect get the key through loadKey and hand it to the static seal and open, which touch no
 * file; copyKeyTo uses the same key-file helpers on two folders. Reading, creating and reading
 * back go through one descriptor of the opened folder, so they concern the same directory even if
 * its path is renamed meanwhile. seal and open share the header constants, associatedData and
 * startCipher, so a change of layout must reach both.
 */
#include "desktop/DataProtection.h"

#include "base/UniqueFd.h"
#include "base/WholeFile.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace platform {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 4> Magic{'Q', 'V', 'D', 'P'};
constexpr std::uint8_t FormatVersion = 1;
// Each offset builds on the one before: version at 4, description length at 5, description from 6.
// A field put in between shifts the later ones.
constexpr std::size_t VersionOffset = Magic.size();
constexpr std::size_t DescriptionSizeOffset = VersionOffset + 1;
constexpr std::size_t FixedHeaderSize = DescriptionSizeOffset + 1;
// Keeps every length within the cipher's int arguments, header included.
constexpr std::size_t MaxPlainSize = std::size_t{1} << 30;
constexpr mode_t KeyFileMode = 0600;
// Mode 0600 masked with this gives 0; mode 0640 leaves 0040, and the file is refused.
constexpr mode_t GroupAndOtherBits = 0077;

// Frees the context on every way out of seal and open; EVP_CIPHER_CTX_free also clears the key
// state held in it.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Relies on its callers for the range: they pass fixed sizes, associated data of at most 6 + 255 +
// 4 = 265 bytes, or a text already held to MaxPlainSize.
int asInt(std::size_t size)
{
    return static_cast<int>(size);
}

ProtectResult protectFailure(ProtectionStatus status, int error = 0)
{
    ProtectResult result;
    result.status = status;
    result.error = error;
    return result;
}

UnprotectResult unprotectFailure(ProtectionStatus status, int error = 0)
{
    UnprotectResult result;
    result.status = status;
    result.error = error;
    return result;
}

// The description's length is stored in one byte, so 256 would be written as 0 and the blob would
// be split in the wrong place.
bool inputFits(const Bytes& plain, const std::string& description)
{
    return plain.size() <= MaxPlainSize && description.size() <= DataProtection::MaxDescriptionSize;
}

// ---- key file ---------------------------------------------------------------

struct KeyOutcome {
    ProtectionStatus status;
    int error = 0;
};

// A key that others can read or write, or that someone else owns, may be
// known to them: it is refused rather than used to seal anything new.
bool isTrustworthyKeyFile(const struct stat& info, uid_t uid)
{
    return S_ISREG(info.st_mode) && info.st_uid == uid && (info.st_mode & GroupAndOtherBits) == 0
        && info.st_size == static_cast<off_t>(ProtectionKey::Size);
}

// key is filled only when the outcome is Ok, so callers test the status before using it.
KeyOutcome readKeyFile(int folderFd, uid_t uid, ProtectionKey& key)
{
    WholeFile::Read read = WholeFile::read(folderFd, DataProtection::KeyFileName, ProtectionKey::Size);
    KeyOutcome outcome{ProtectionStatus::Ok};
    switch (read.status) {
    case WholeFile::ReadStatus::Ok:
        // The size fstat gave is checked, and the bytes read must match it.
        if (!isTrustworthyKeyFile(read.info, uid) || read.bytes.size() != ProtectionKey::Size)
            outcome = {ProtectionStatus::KeyRejected};
        else
            std::copy(read.bytes.begin(), read.bytes.end(), key.data());
        break;
    // The one outcome that lets loadKey go on to create a key. A missing folder is reported
    // earlier, as KeyUnavailable.
    case WholeFile::ReadStatus::Missing: outcome = {ProtectionStatus::KeyMissing, ENOENT}; break;
    case WholeFile::ReadStatus::Link: outcome = {ProtectionStatus::KeyRejected, ELOOP}; break;
    case WholeFile::ReadStatus::NotRegular:
    case WholeFile::ReadStatus::TooLarge: outcome = {ProtectionStatus::KeyRejected}; break;
    case WholeFile::ReadStatus::Failed: outcome = {ProtectionStatus::KeyUnavailable, read.error}; break;
    }
    // The read buffer is a second copy of the key, so it is wiped for rejected files too.
    OPENSSL_cleanse(read.bytes.data(), read.bytes.size());
    return outcome;
}

// The key is complete on disk under a temporary name before it gets the final
// one, which it never takes from anything: of two processes racing here
// exactly one wins and the other gets EEXIST and reads the winner's key.
KeyOutcome writeKeyFile(int folderFd, const ProtectionKey& key)
{
    // A view of the key's own bytes, which leaves no further copy to wipe.
    const std::string_view bytes(reinterpret_cast<const char*>(key.data()), ProtectionKey::Size);
    const int error = WholeFile::create(folderFd, DataProtection::KeyFileName, bytes, KeyFileMode);
    if (error != 0)
        return {ProtectionStatus::KeyUnavailable, error};
    return {ProtectionStatus::Ok};
}

// The new key goes to disk and is wiped on return; it is not handed back, because after a lost
// race the file holds a different one.
KeyOutcome createKeyFile(int folderFd)
{
    ProtectionKey key;
    if (RAND_priv_bytes(key.data(), asInt(ProtectionKey::Size)) != 1)
        return {ProtectionStatus::CryptoFailure};
    return writeKeyFile(folderFd, key);
}

// A failed random source also ends creation, but with CryptoFailure and error 0, so it is not
// mistaken for a file that already exists.
bool lostTheRace(const KeyOutcome& created)
{
    return created.status == ProtectionStatus::KeyUnavailable && created.error == EEXIST;
}

// With no key file and mayCreate set, the first read gives KeyMissing, a key is created and the
// second read fills key. A file that is present but rejected returns at once even with mayCreate,
// so blobs sealed under it are not cut off by a new key.
KeyOutcome loadKey(const std::string& folder, uid_t uid, ProtectionKey& key, bool mayCreate)
{
    const UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.isValid())
        return {ProtectionStatus::KeyUnavailable, errno};
    const KeyOutcome found = readKeyFile(folderFd.get(), uid, key);
    if (found.status != ProtectionStatus::KeyMissing || !mayCreate)
        return found;
    const KeyOutcome created = createKeyFile(folderFd.get());
    if (created.status != ProtectionStatus::Ok && !lostTheRace(created))
        return created;
    // Read back through the same checks, whichever process wrote it.
    return readKeyFile(folderFd.get(), uid, key);
}

// ---- blob -------------------------------------------------------------------

Bytes associatedData(const Bytes& blob, std::size_t headerSize, uid_t uid)
{
    Bytes data(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(headerSize));
    // The id is spelled out byte by byte so that the result does not depend on the machine's byte
    // order: user 1000 is 0x3E8 and appends 00 00 03 E8.
    const auto id = static_cast<std::uint32_t>(uid);
    for (int shift = 24; shift >= 0; shift -= 8)
        data.push_back(static_cast<std::uint8_t>(id >> shift));
    return data;
}

// The order is fixed: the cipher is chosen first, then the nonce length, and only then are key and
// nonce given. The null output in the last call marks its input as associated data, which is
// authenticated but not encrypted.
bool startCipher(EVP_CIPHER_CTX* context, bool encrypt, const ProtectionKey& key, const std::uint8_t* nonce,
    const Bytes& associated)
{
    int length = 0;
    return EVP_CipherInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_SET_IVLEN, asInt(DataProtection::NonceSize), nullptr) == 1
        && EVP_CipherInit_ex(context, nullptr, nullptr, key.data(), nonce, encrypt ? 1 : 0) == 1
        && EVP_CipherUpdate(context, nullptr, &length, associated.data(), asInt(associated.size())) == 1;
}

// GCM is a stream mode: the output is exactly as long as the input.
bool runCipher(EVP_CIPHER_CTX* context, std::uint8_t* out, const std::uint8_t* in, std::size_t size)
{
    // An empty text skips the call, since its data pointer may be null; the tag then covers the
    // associated data alone.
    int length = 0;
    return size == 0 || EVP_CipherUpdate(context, out, &length, in, asInt(size)) == 1;
}

struct BlobParts {
    std::size_t headerSize = 0;
    std::size_t cipherOffset = 0;
    std::size_t cipherSize = 0;
};

// For a blob of 50 bytes with a description of 4, headerSize is 10, cipherOffset 22 and cipherSize
// 50 - 22 - 16 = 12. The shortest blob accepted has 34 bytes, with description and text both
// empty.
bool splitBlob(const Bytes& blob, BlobParts& parts)
{
    // The size is tested first, so the magic, version and length bytes are there to be read.
    if (blob.size() < FixedHeaderSize || !std::equal(Magic.begin(), Magic.end(), blob.begin())
        || blob[VersionOffset] != FormatVersion)
        return false;
    // The length byte is not authenticated yet. A changed one moves the header's end, and then
    // either the size test below or the tag check in open fails.
    parts.headerSize = FixedHeaderSize + blob[DescriptionSizeOffset];
    parts.cipherOffset = parts.headerSize + DataProtection::NonceSize;
    // Must come before the subtraction, which is unsigned and would wrap to a huge size for a
    // short blob.
    if (blob.size() < parts.cipherOffset + DataProtection::TagSize)
        return false;
    parts.cipherSize = blob.size() - parts.cipherOffset - DataProtection::TagSize;
    return parts.cipherSize <= MaxPlainSize;
}

} // namespace

// A plain memset on memory about to die may be optimised away; OPENSSL_cleanse is not.
ProtectionKey::~ProtectionKey()
{
    OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
}

DataProtection::DataProtection(std::string folder, uid_t uid) : m_folder(std::move(folder)), m_uid(uid) {}

std::string DataProtection::keyFilePath() const
{
    return m_folder + "/" + KeyFileName;
}

KeyCopyResult DataProtection::copyKeyTo(const std::string& folder) const
{
    KeyCopyResult result;
    ProtectionKey key;
    const KeyOutcome loaded = loadKey(m_folder, m_uid, key, false);
    if (loaded.status != ProtectionStatus::Ok) {
        result.status = loaded.status;
        result.error = loaded.error;
        return result;
    }
    const UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.isValid()) {
        result.status = ProtectionStatus::KeyUnavailable;
        result.error = errno;
        return result;
    }
    // Tried without looking first: creation reports EEXIST when a key is already there, which
    // leaves no gap between a check and the write. Copying to the key's own folder takes this way
    // and ends Ok with created false.
    const KeyOutcome written = writeKeyFile(folderFd.get(), key);
    result.created = written.status == ProtectionStatus::Ok;
    if (!result.created && !lostTheRace(written)) {
        result.status = written.status;
        result.error = written.error;
        return result;
    }
    // Read back through the same checks, whoever wrote it.
    ProtectionKey there;
    const KeyOutcome found = readKeyFile(folderFd.get(), m_uid, there);
    result.status = found.status;
    result.error = found.error;
    // After EEXIST the folder may hold a different key, under which blobs from here would not
    // open. CRYPTO_memcmp takes the same time wherever the bytes differ.
    if (found.status == ProtectionStatus::Ok && CRYPTO_memcmp(there.data(), key.data(), ProtectionKey::Size) != 0)
        result.status = ProtectionStatus::KeyRejected;
    return result;
}

ProtectResult DataProtection::protect(const std::vector<std::uint8_t>& plain, const std::string& description) const
{
    // Checked before the key so that bad input never creates a key file.
    if (!inputFits(plain, description))
        return protectFailure(ProtectionStatus::InvalidInput);
    ProtectionKey key;
    const KeyOutcome loaded = loadKey(m_folder, m_uid, key, true);
    if (loaded.status != ProtectionStatus::Ok)
        return protectFailure(loaded.status, loaded.error);
    // Drawn anew for each blob, because GCM loses its protection when a nonce repeats under one
    // key.
    Nonce nonce{};
    if (RAND_bytes(nonce.data(), asInt(nonce.size())) != 1)
        return protectFailure(ProtectionStatus::CryptoFailure);
    return seal(key, nonce, m_uid, plain, description);
}

UnprotectResult DataProtection::unprotect(const std::vector<std::uint8_t>& blob) const
{
    ProtectionKey key;
    const KeyOutcome loaded = loadKey(m_folder, m_uid, key, false);
    if (loaded.status != ProtectionStatus::Ok)
        return unprotectFailure(loaded.status, loaded.error);
    return open(key, m_uid, blob);
}

// The caller answers for the nonce being unused with this key; nothing here can tell.
ProtectResult DataProtection::seal(const ProtectionKey& key, const Nonce& nonce, uid_t uid,
    const std::vector<std::uint8_t>& plain, const std::string& description)
{
    if (!inputFits(plain, description))
        return protectFailure(ProtectionStatus::InvalidInput);
    Bytes blob(Magic.begin(), Magic.end());
    blob.push_back(FormatVersion);
    blob.push_back(static_cast<std::uint8_t>(description.size()));
    blob.insert(blob.end(), description.begin(), description.end());
    // Taken before the nonce is appended, so the associated data ends with the description.
    const std::size_t headerSize = blob.size();
    blob.insert(blob.end(), nonce.begin(), nonce.end());
    const std::size_t cipherOffset = blob.size();
    // Grown to the final size before the pointers below are taken, since a later reallocation
    // would leave them dangling. A description of 2 and a text of 10 bytes give cipherOffset 20
    // and 46 bytes in all.
    blob.resize(cipherOffset + plain.size() + TagSize);
    std::uint8_t* const cipher = blob.data() + cipherOffset;
    std::uint8_t* const tag = cipher + plain.size();

    const CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The tag exists only after the final call. That call writes no bytes in GCM, so tag merely
    // serves it as a valid pointer and is filled by the request that follows.
    const bool sealed = context && startCipher(context.get(), true, key, nonce.data(), associatedData(blob, headerSize, uid))
        && runCipher(context.get(), cipher, plain.data(), plain.size())
        && EVP_EncryptFinal_ex(context.get(), tag, &length) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, asInt(TagSize), tag) == 1;
    if (!sealed)
        return protectFailure(ProtectionStatus::CryptoFailure);
    ProtectResult result;
    result.status = ProtectionStatus::Ok;
    result.blob = std::move(blob);
    return result;
}

UnprotectResult DataProtection::open(const ProtectionKey& key, uid_t uid, const std::vector<std::uint8_t>& blob)
{
    BlobParts parts;
    if (!splitBlob(blob, parts))
        return unprotectFailure(ProtectionStatus::Malformed);
    // Copied out because the control call takes a non-const pointer and the blob is const.
    std::array<std::uint8_t, TagSize> tag{};
    std::copy_n(blob.begin() + static_cast<std::ptrdiff_t>(parts.cipherOffset + parts.cipherSize), TagSize, tag.begin());
    Bytes plain(parts.cipherSize);

    const CipherContext context(EVP_CIPHER_CTX_new());
    // The expected tag has to be set before the final call. A failure up to here is reported as
    // CryptoFailure, a failure of the final call as NotAuthentic.
    const bool started = context
        && startCipher(context.get(), false, key, blob.data() + parts.headerSize, associatedData(blob, parts.headerSize, uid))
        && runCipher(context.get(), plain.data(), blob.data() + parts.cipherOffset, parts.cipherSize)
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, asInt(TagSize), tag.data()) == 1;
    int length = 0;
    const bool authentic = started && EVP_DecryptFinal_ex(context.get(), plain.data() + plain.size(), &length) == 1;
    if (!authentic) {
        // Plain text that failed authentication is nobody's business.
        OPENSSL_cleanse(plain.data(), plain.size());
        return unprotectFailure(started ? ProtectionStatus::NotAuthentic : ProtectionStatus::CryptoFailure);
    }
    UnprotectResult result;
    result.status = ProtectionStatus::Ok;
    result.plain = std::move(plain);
    // Read out only now that the tag has vouched for the header; a length of 4 gives bytes 6 to 9.
    result.description.assign(blob.begin() + static_cast<std::ptrdiff_t>(FixedHeaderSize),
        blob.begin() + static_cast<std::ptrdiff_t>(parts.headerSize));
    return result;
}

} // namespace platform
