/*
 * Tests the sealing of data into AES-GCM blobs and the key file that protects them. The first half
 * calls the static seal and open with fixed keys and nonces and touches no disk. The second half
 * goes through protect and unprotect on a temporary folder, where protect makes the key when there
 * is none and unprotect only reads it. That key file is then spoiled, claimed for another owner
 * and raced for by several processes, and the blobs and the folder show what came of it.
 */
#include "desktop/DataProtection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using platform::DataProtection;
using platform::ProtectionKey;
using platform::ProtectionStatus;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Copies the characters without a terminator, and keeps zero bytes, so a binary blob read into a
// string can pass through here too.
Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Takes two digits at a time, so "5156" gives 0x51 and 0x56. Empty text gives no bytes, an odd
// last digit is dropped, and stoi throws when a pair does not start with a hex digit.
Bytes fromHex(const std::string& hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Makes keys that are easy to repeat elsewhere and differ in each byte: 0 gives 00 01 02 and so
// on, 1 gives 01 02 03. The cast wraps past 255.
std::array<std::uint8_t, ProtectionKey::Size> countingKey(std::uint8_t first)
{
    std::array<std::uint8_t, ProtectionKey::Size> key{};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(first + i);
    return key;
}

// Key 00 01 .. 1f, nonce a0 a1 .. ab. The expected blobs were computed with an
// independent AES-GCM implementation from the layout in DataProtection.h, so a
// fault shared by seal and open cannot hide here.
struct KnownAnswer {
    const char* name;
    // The user id is not stored in the blob but goes into the sealing, so the same one must be
    // given again to open it.
    uid_t uid;
    std::string plain;
    std::string description;
    std::string blobHex;
};

// The byte 0f after the version is the length of the description, 15 for "Quorvel session". GCM
// adds no padding, so 31 bytes of text give 31 of ciphertext and the first blob has 21 + 12 + 31 +
// 16 = 80 bytes. With nothing to seal, the second is down to 6 + 12 + 16 = 34.
const KnownAnswer KnownAnswers[] = {
    {"session", 1000, R"({"token":"abc","user":{"id":7}})", "Quorvel session",
        "51564450010f51756f7276656c2073657373696f6e"          // magic, version, description
        "a0a1a2a3a4a5a6a7a8a9aaab"                            // nonce
        "9d3a08422eae6c9d5847e6b16458ecfc05df3c62b08d394ef56a04bc48d608"
        "d84084e8602a337cce8e7a05eb7bd507"},                  // ciphertext, tag
    {"empty, root", 0, "", "",
        "515644500100"
        "a0a1a2a3a4a5a6a7a8a9aaab"
        "685bc20fce71c9c11a26941fad4d8910"},
};

// Reads the whole file unchanged. A missing or empty file gives an empty string, so a caller that
// needs the file must notice by the content.
std::string contents(const std::string& path)
{
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// Gives a0 to ab. Only a fixed nonce makes the sealed bytes predictable enough to compare with a
// stored vector.
DataProtection::Nonce fixedNonce()
{
    DataProtection::Nonce nonce{};
    for (std::size_t i = 0; i < nonce.size(); ++i)
        nonce[i] = static_cast<std::uint8_t>(0xa0 + i);
    return nonce;
}

TEST(DataProtectionBlob, MatchesVectorsComputedElsewhere)
{
    const ProtectionKey key(countingKey(0));
    for (const KnownAnswer& vector : KnownAnswers) {
        SCOPED_TRACE(vector.name);
        const auto sealed = DataProtection::seal(key, fixedNonce(), vector.uid, bytesOf(vector.plain), vector.description);
        ASSERT_TRUE(sealed.ok());
        EXPECT_EQ(sealed.blob, fromHex(vector.blobHex));

        // Opens the stored bytes and not the ones just sealed, so each direction is checked
        // against the vector on its own.
        const auto opened = DataProtection::open(key, vector.uid, fromHex(vector.blobHex));
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(opened.plain, bytesOf(vector.plain));
        EXPECT_EQ(opened.description, vector.description);
    }
}

TEST(DataProtectionBlob, EveryChangedByteIsRefused)
{
    const ProtectionKey key(countingKey(0));
    const KnownAnswer& vector = KnownAnswers[0];
    const Bytes blob = fromHex(vector.blobHex);
    for (std::size_t i = 0; i < blob.size(); ++i) {
        // Flips the lowest and the highest bit of each byte, which makes 160 altered blobs from 80
        // bytes. They include the header and the description, which are readable in the blob but
        // must still be covered by the tag or the format checks.
        for (const std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}}) {
            Bytes tampered = blob;
            tampered[i] ^= flip;
            const auto opened = DataProtection::open(key, vector.uid, tampered);
            EXPECT_FALSE(opened.ok()) << "byte " << i << " flip " << int(flip);
            // Nothing decrypted may reach the caller when the check fails, even though GCM could
            // produce bytes before the tag is compared.
            EXPECT_TRUE(opened.plain.empty());
        }
    }
    // The cuts run from no bytes to one short of the full blob. Many are too short to hold a
    // header, nonce and tag, and must be refused without reading past their end.
    for (std::size_t size = 0; size < blob.size(); ++size)
        EXPECT_FALSE(DataProtection::open(key, vector.uid, Bytes(blob.begin(), blob.begin() + long(size))).ok())
            << "cut to " << size;
    // The tag is the last 16 bytes, so one more byte shifts what is taken for the tag and has to
    // fail.
    Bytes longer = blob;
    longer.push_back(0);
    EXPECT_FALSE(DataProtection::open(key, vector.uid, longer).ok());
}

TEST(DataProtectionBlob, AnotherUserOrAnotherKeyCannotOpen)
{
    const KnownAnswer& vector = KnownAnswers[0];
    const Bytes blob = fromHex(vector.blobHex);
    const ProtectionKey key(countingKey(0));
    const ProtectionKey otherKey(countingKey(1));
    // A wrong user and a wrong key give the same status, since a failed tag does not tell which
    // input was wrong. User 0 gets no exception.
    EXPECT_EQ(DataProtection::open(key, vector.uid + 1, blob).status, ProtectionStatus::NotAuthentic);
    EXPECT_EQ(DataProtection::open(key, 0, blob).status, ProtectionStatus::NotAuthentic);
    EXPECT_EQ(DataProtection::open(otherKey, vector.uid, blob).status, ProtectionStatus::NotAuthentic);
}

TEST(DataProtectionBlob, UnknownFormatIsMalformed)
{
    const ProtectionKey key(countingKey(0));
    Bytes otherVersion = fromHex(KnownAnswers[0].blobHex);
    // The version follows the four magic bytes, at index 4. It must be looked at before the tag:
    // otherwise this would come back as NotAuthentic and hide that the format is merely unknown.
    otherVersion[4] = 2;
    EXPECT_EQ(DataProtection::open(key, 1000, otherVersion).status, ProtectionStatus::Malformed);
    EXPECT_EQ(DataProtection::open(key, 1000, bytesOf(R"({"token":"abc"})")).status, ProtectionStatus::Malformed);
    EXPECT_EQ(DataProtection::open(key, 1000, {}).status, ProtectionStatus::Malformed);
}

TEST(DataProtectionBlob, DescriptionLongerThanItsLengthByteIsInvalid)
{
    const ProtectionKey key(countingKey(0));
    // One byte holds lengths up to 255. At 256 it would wrap to 0 and the blob would no longer
    // match its own description, so sealing has to refuse.
    EXPECT_TRUE(DataProtection::seal(key, fixedNonce(), 0, {}, std::string(255, 'd')).ok());
    EXPECT_EQ(DataProtection::seal(key, fixedNonce(), 0, {}, std::string(256, 'd')).status,
        ProtectionStatus::InvalidInput);
}

// ---- the key file -------------------------------------------------------------

class DataProtectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char root[] = "/tmp/quorvel-protection-XXXXXX";
        ASSERT_NE(::mkdtemp(root), nullptr);
        m_root = root;
        // The folder is made here because protect does not make it; a missing one is a case of its
        // own below. It lies under the root so that tests can put other files beside it without
        // changing its listing.
        m_folder = m_root + "/data";
        fs::create_directory(m_folder);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string keyPath() const { return m_folder + "/" + DataProtection::KeyFileName; }

    std::vector<std::string> folderListing() const
    {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(m_folder))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_root;
    std::string m_folder;
};

TEST_F(DataProtectionTest, RoundTripThroughAPrivateKeyFile)
{
    const DataProtection protection(m_folder);
    const auto first = protection.protect(bytesOf("secret"), "Quorvel session");
    ASSERT_TRUE(first.ok());

    struct stat info {};
    // lstat describes the path itself, so a link to a proper file would not pass the checks below.
    ASSERT_EQ(::lstat(keyPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The mask 07777 also covers the set-id and sticky bits, so the mode must be exactly read and
    // write for the owner.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, off_t(ProtectionKey::Size));
    EXPECT_EQ(info.st_uid, ::getuid());
    // A temporary file left over from making the key would show up as a second name.
    EXPECT_EQ(folderListing(), std::vector<std::string>{DataProtection::KeyFileName});

    // The second blob reuses the key but not the nonce.
    const std::string key = contents(keyPath());
    const auto second = protection.protect(bytesOf("secret"), "Quorvel session");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(contents(keyPath()), key);
    // Text and description are the same in both calls, so only a fresh nonce can make the blobs
    // differ. GCM loses its protection when a nonce repeats under one key.
    EXPECT_NE(first.blob, second.blob);

    for (const auto& blob : {first.blob, second.blob}) {
        // A new object has to get the key from the file, so this does not depend on anything the
        // first object may still hold.
        const auto opened = DataProtection(m_folder).unprotect(blob);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(opened.plain, bytesOf("secret"));
        EXPECT_EQ(opened.description, "Quorvel session");
    }
}

TEST_F(DataProtectionTest, UnprotectNeverCreatesAKey)
{
    const DataProtection protection(m_folder);
    // The blob is well formed, so the status can only be about the key. A key made now could not
    // open it anyway, and would hide that the right one is gone.
    const auto opened = protection.unprotect(fromHex(KnownAnswers[0].blobHex));
    EXPECT_EQ(opened.status, ProtectionStatus::KeyMissing);
    EXPECT_TRUE(folderListing().empty());
}

TEST_F(DataProtectionTest, BlobOfAnotherInstallationIsNotAuthentic)
{
    const std::string otherFolder = m_root + "/other";
    fs::create_directory(otherFolder);
    const auto foreign = DataProtection(otherFolder).protect(bytesOf("secret"), "Quorvel session");
    ASSERT_TRUE(foreign.ok());
    // This folder needs a key of its own first. Without it the next call would answer KeyMissing
    // and never get as far as comparing the tag.
    ASSERT_TRUE(DataProtection(m_folder).protect(bytesOf("mine"), "Quorvel session").ok());
    EXPECT_EQ(DataProtection(m_folder).unprotect(foreign.blob).status, ProtectionStatus::NotAuthentic);
}

TEST_F(DataProtectionTest, MissingFolderIsUnavailable)
{
    const auto sealed = DataProtection(m_root + "/absent").protect(bytesOf("secret"), "");
    EXPECT_EQ(sealed.status, ProtectionStatus::KeyUnavailable);
    // The system's error code is passed on beside the status, here that of a path that does not
    // exist.
    EXPECT_EQ(sealed.error, ENOENT);
    EXPECT_FALSE(fs::exists(m_root + "/absent"));
}

TEST_F(DataProtectionTest, InvalidInputCreatesNoKey)
{
    // The input has to be checked before the key is made, or a refused call would leave a new key
    // file behind.
    EXPECT_EQ(DataProtection(m_folder).protect({}, std::string(256, 'd')).status, ProtectionStatus::InvalidInput);
    EXPECT_TRUE(folderListing().empty());
}

// What lies in the key file's place after a key was made and a blob sealed
// with it. Each is refused by both calls, and left exactly as it was.
using Spoil = std::function<void(const std::string& keyPath, const std::string& root)>;

struct KeyFileCase {
    // Also becomes part of the test's name, so it may hold only letters and digits and must be
    // unique in the table.
    const char* name;
    // Gets the path of the key file and the test's root, which is the place for anything that must
    // not appear in the key's folder.
    Spoil spoil;
};

// A failed ASSERT returns from this function only, and works here because the function returns
// nothing.
void setMode(const std::string& path, mode_t mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Each case breaks one property. The modes add a single bit to 0600: 0640 and 0604 let others
// read, 0620 lets the group write. The sizes miss the right one by a byte on either side, or are
// zero.
const KeyFileCase KeyFileCases[] = {
    {"SymlinkToAGoodKey",
        [](const std::string& key, const std::string& root) {
            // The link's target is a true copy of the key, so reading through it would work. The
            // refusal must come from the link itself.
            fs::copy_file(key, root + "/elsewhere.key");
            fs::remove(key);
            fs::create_symlink(root + "/elsewhere.key", key);
        }},
    {"ReadableByGroup", [](const std::string& key, const std::string&) { setMode(key, 0640); }},
    {"ReadableByOthers", [](const std::string& key, const std::string&) { setMode(key, 0604); }},
    {"WritableByGroup", [](const std::string& key, const std::string&) { setMode(key, 0620); }},
    {"OneByteShort", [](const std::string& key, const std::string&) { fs::resize_file(key, ProtectionKey::Size - 1); }},
    {"OneByteLong", [](const std::string& key, const std::string&) { fs::resize_file(key, ProtectionKey::Size + 1); }},
    {"Empty", [](const std::string& key, const std::string&) { fs::resize_file(key, 0); }},
    {"Folder",
        [](const std::string& key, const std::string&) {
            fs::remove(key);
            fs::create_directory(key);
        }},
    {"Fifo",
        [](const std::string& key, const std::string&) {
            fs::remove(key);
            // The mode is the right one, so only the file type is wrong. A blocking open would
            // wait here for a writer that never comes.
            ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0);
        }},
};

struct Snapshot {
    fs::file_type type;
    fs::perms permissions;
    // Holds the content of a regular file or the target of a link, and stays empty for a folder or
    // a pipe, where type and permissions are all that is compared.
    std::string bytes;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshotOf(const std::string& path)
{
    // symlink_status does not follow a link, so a replaced link would show as another type. The
    // content is read for regular files only, since opening a pipe would block.
    const fs::file_status status = fs::symlink_status(path);
    Snapshot snapshot{status.type(), status.permissions(), {}};
    if (status.type() == fs::file_type::regular)
        snapshot.bytes = contents(path);
    if (status.type() == fs::file_type::symlink)
        snapshot.bytes = fs::read_symlink(path).string();
    return snapshot;
}

class KeyFileCheckTest : public DataProtectionTest, public ::testing::WithParamInterface<KeyFileCase> {};

TEST_P(KeyFileCheckTest, RefusedByBothCallsAndNeverReplaced)
{
    const DataProtection protection(m_folder);
    // The blob is sealed while the key is still good, so a later refusal to open it comes from the
    // key file and not from the blob.
    const auto sealed = protection.protect(bytesOf("secret"), "Quorvel session");
    ASSERT_TRUE(sealed.ok());
    GetParam().spoil(keyPath(), m_root);
    const Snapshot before = snapshotOf(keyPath());

    EXPECT_EQ(protection.unprotect(sealed.blob).status, ProtectionStatus::KeyRejected);
    // protect must not make a new key in place of a rejected one, as blobs sealed with the old key
    // could then never be opened again.
    EXPECT_EQ(protection.protect(bytesOf("secret"), "Quorvel session").status, ProtectionStatus::KeyRejected);
    EXPECT_TRUE(snapshotOf(keyPath()) == before);
    // The copy used by the link case lies in the root, so one name is right for all cases.
    EXPECT_EQ(folderListing(), std::vector<std::string>{DataProtection::KeyFileName});
}

INSTANTIATE_TEST_SUITE_P(Spoiled, KeyFileCheckTest, ::testing::ValuesIn(KeyFileCases),
    [](const ::testing::TestParamInfo<KeyFileCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(DataProtectionTest, KeyFileOfAnotherOwnerIsRefused)
{
    ASSERT_TRUE(DataProtection(m_folder).protect(bytesOf("secret"), "").ok());
    // The second argument is the user the key file must belong to. Asking for another id tests the
    // owner check without changing the file's owner, which would need root.
    const DataProtection otherUser(m_folder, ::getuid() + 1);
    EXPECT_EQ(otherUser.protect(bytesOf("secret"), "").status, ProtectionStatus::KeyRejected);
    // This blob was sealed with a different key, yet the answer is KeyRejected: the file is
    // checked before the tag is.
    EXPECT_EQ(otherUser.unprotect(fromHex(KnownAnswers[0].blobHex)).status, ProtectionStatus::KeyRejected);
}

// Several processes that find no key at once: each makes one, one link wins,
// and every blob opens with the key that stayed. Repeated so that the children
// really overlap in at least some rounds.
TEST_F(DataProtectionTest, ProcessesRacingToCreateTheKeyAgreeOnOne)
{
    constexpr int Rounds = 10;
    constexpr int Children = 8;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each round has its own folder, so the key is missing again every time.
        const std::string folder = m_root + "/race-" + std::to_string(round);
        fs::create_directory(folder);
        // Reading from the pipe reports its end only when no write end is open anywhere. That is
        // why each child closes its inherited copy before it waits and the parent closes the last
        // one after all the forks, which lets them go together.
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int child = 0; child < Children; ++child) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(gate[1]);
                char ignored;
                // Every child waits here until the parent closes the gate.
                while (::read(gate[0], &ignored, 1) < 0 && errno == EINTR) {}
                const auto sealed = DataProtection(folder).protect(bytesOf("child " + std::to_string(child)), "");
                // The blob is written beside the folder, not in it, so that the listing at the end
                // can expect the key file alone.
                std::ofstream out(folder + ".blob-" + std::to_string(child), std::ios::binary);
                out.write(reinterpret_cast<const char*>(sealed.blob.data()), std::streamsize(sealed.blob.size()));
                out.close(); // _exit skips destructors, so nothing else would flush it
                ::_exit(sealed.ok() && !out.fail() ? 0 : 1);
            }
            children.push_back(pid);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        // All children are waited for before any blob is read, so the files are complete and the
        // key is settled.
        for (const pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        for (int child = 0; child < Children; ++child) {
            const std::string blob = contents(folder + ".blob-" + std::to_string(child));
            // Opens with the key that is on disk now. A child that lost the race but sealed with
            // its own key would fail here.
            const auto opened = DataProtection(folder).unprotect(bytesOf(blob));
            ASSERT_TRUE(opened.ok()) << "child " << child;
            EXPECT_EQ(opened.plain, bytesOf("child " + std::to_string(child)));
        }
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(folder))
            names.push_back(item.path().filename().string());
        // One name means that the children that lost the race also removed the files they had
        // made.
        EXPECT_EQ(names, std::vector<std::string>{DataProtection::KeyFileName});
    }
}

} // namespace
