/*
 * Gathers the values that identify a machine as plain strings, each left empty when its source
 * gives nothing. File contents come in through readSharedFile, which applies one rule for who may
 * read them. For the SMBIOS ids, the kernel's exported table gets a rebuilt 8-byte header and goes
 * through parseSmbiosIds, and sysfs attributes then fill what is still empty. For the disk serial,
 * a device number becomes a sysfs node, which is followed down through partitions and stacked
 * devices to a whole disk. No state is kept between calls, so the public functions can be called
 * in any order.
 */
#include "desktop/DeviceFacts.h"

#include "base/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

namespace {

namespace fs = std::filesystem;

// ---- SMBIOS layout ----------------------------------------------------------

constexpr std::size_t FirmwareHeaderSize = 8;
// Only the version and the length are read from this header; bytes 0 and 3 are skipped by the
// parser.
constexpr std::size_t FirmwareHeaderMajorOffset = 1;
constexpr std::size_t FirmwareHeaderMinorOffset = 2;
constexpr std::size_t FirmwareHeaderLengthOffset = 4;

constexpr std::size_t StructureHeaderSize = 4;
constexpr std::uint8_t SystemInformationType = 1;
constexpr std::uint8_t BaseboardInformationType = 2;
constexpr std::uint8_t EndOfTableType = 127;
constexpr std::size_t SystemUuidOffset = 8;
constexpr std::size_t SystemUuidSize = 16;
// 8 + 16 = 24: a shorter structure ends before its UUID does, so the parser must test this length
// before slicing the UUID out.
constexpr std::size_t MinSystemInformationLength = SystemUuidOffset + SystemUuidSize;
constexpr std::size_t BaseboardSerialIndexOffset = 7;
constexpr std::size_t MinBaseboardInformationLength = BaseboardSerialIndexOffset + 1;

// Entry points as the kernel exports them: the 64-bit "_SM3_" form keeps the
// version at bytes 7 and 8, the 32-bit "_SM_" form at bytes 6 and 7.
constexpr std::string_view Smbios3Anchor = "_SM3_";
constexpr std::size_t Smbios3EntrySize = 24;
constexpr std::string_view Smbios2Anchor = "_SM_";
constexpr std::size_t Smbios2EntrySize = 31;

// ---- Files --------------------------------------------------------------------

// Real SMBIOS tables are a few kilobytes; the others are one-line attributes.
constexpr std::size_t MaxFirmwareTableBytes = 1 << 20;
// An upper limit, not a cut: a longer file is rejected whole, so a truncated value can never
// become part of the identity.
constexpr std::size_t MaxAttributeBytes = 4096;
// Stacked block devices (LVM on LUKS on a partition) are a few levels deep.
constexpr int MaxDeviceStackDepth = 8;

// A fixed set instead of std::isspace, so the result does not depend on the locale and a negative
// char is a valid argument.
bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What Latin-1 text counts as white space at its ends: the ASCII blanks, NEL and NBSP.
bool isLatin1Space(unsigned char c)
{
    return isAsciiSpace(static_cast<char>(c)) || c == 0x85 || c == 0xa0;
}

std::string trimmedAscii(std::string_view text)
{
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Every byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
// 0xA9. The reserved size is therefore only a lower bound.
std::string latin1ToUtf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xc0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3f));
        }
    }
    return text;
}

// Trimming has to come before the conversion. In UTF-8 the byte 0xA0 is also the second half of
// other characters, such as C3 A0, and trimming it there would cut one in two.
std::string trimmedLatin1(std::string_view bytes)
{
    auto isSpace = [](char c) { return isLatin1Space(static_cast<unsigned char>(c)); };
    while (!bytes.empty() && isSpace(bytes.front()))
        bytes.remove_prefix(1);
    while (!bytes.empty() && isSpace(bytes.back()))
        bytes.remove_suffix(1);
    return latin1ToUtf8(bytes);
}

// Without a NUL, find returns npos and substr keeps the whole text, so a field filled to its last
// byte works too.
std::string_view upToNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

// The whole file, only when it is a regular file that every account may read
// and holds at most maxBytes. Root could read more, but a value only root sees
// would give root a device id of its own.
std::optional<std::string> readSharedFile(const std::string& path, std::size_t maxBytes)
{
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    // The checks use the open descriptor, not the path, so they describe the very file that is
    // read below.
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & S_IROTH) == 0)
        return std::nullopt;
    std::string bytes;
    std::array<char, 4096> chunk{};
    ssize_t got = 0;
    // Reads until end of file instead of relying on st_size, which for sysfs files does not tell
    // the length of the content. An interrupted read is retried.
    do {
        got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got > 0)
            bytes.append(chunk.data(), static_cast<std::size_t>(got));
    } while ((got > 0 || (got < 0 && errno == EINTR)) && bytes.size() <= maxBytes);
    // Only a read of 0 means the end was reached. A failed read leaves got negative, and passing
    // maxBytes leaves it positive, so both discard what was collected; a file of exactly maxBytes
    // still gets its final read and is accepted.
    if (got != 0)
        return std::nullopt;
    return bytes;
}

// A missing, restricted, oversized or blank file all give an empty string, which callers take as
// the cue to try another source.
std::string readSharedAttribute(const std::string& path)
{
    return trimmedAscii(readSharedFile(path, MaxAttributeBytes).value_or(std::string()));
}

// ---- SMBIOS structures ---------------------------------------------------------

struct SmbiosVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;

    // From 2.6 on the first three UUID fields are stored little-endian.
    bool storesUuidLittleEndian() const { return major > 2 || (major == 2 && minor > 5); }
};

// Needs at least four bytes. Each byte is widened before its shift, since a plain byte would be
// promoted to signed int and could overflow at << 24. Bytes 34 12 00 00 give 0x1234.
std::uint32_t readLittleEndian32(std::span<const std::uint8_t> bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
        | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Needs at least 16 stored bytes. With a little-endian version, 33 22 11 00 55 44 77 66 becomes
// 00112233-4455-6677; the last eight bytes keep their order in either case.
std::string formatSystemUuid(std::span<const std::uint8_t> stored, SmbiosVersion version)
{
    std::array<std::uint8_t, SystemUuidSize> uuid{};
    std::copy(stored.begin(), stored.begin() + SystemUuidSize, uuid.begin());
    if (version.storesUuidLittleEndian()) {
        std::reverse(uuid.begin(), uuid.begin() + 4);
        std::swap(uuid[4], uuid[5]);
        std::swap(uuid[6], uuid[7]);
    }
    static constexpr std::array<std::size_t, 5> GroupSizes{4, 2, 2, 2, 6};
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    std::size_t index = 0;
    for (const std::size_t groupSize : GroupSizes) {
        if (!text.empty())
            text += '-';
        for (std::size_t i = 0; i < groupSize; ++i, ++index) {
            text += Digits[uuid[index] >> 4];
            text += Digits[uuid[index] & 0x0f];
        }
    }
    return text;
}

// The string set after a structure's formatted area: NUL-terminated strings up
// to an empty one. Returns where the next structure starts.
std::size_t readStringSet(std::span<const std::uint8_t> table, std::size_t pos, std::vector<std::string_view>& strings)
{
    // The collected views point into the table itself, so they are valid only as long as its
    // buffer is.
    const auto* chars = reinterpret_cast<const char*>(table.data());
    while (pos < table.size()) {
        const std::string_view rest(chars + pos, table.size() - pos);
        const std::size_t nul = rest.find('\0');
        // The table ends inside a string: what is there still counts as the last string, and
        // returning the table's size ends the caller's walk.
        if (nul == std::string_view::npos) {
            strings.push_back(rest);
            return table.size();
        }
        pos += nul + 1;
        if (nul == 0)
            break;
        strings.push_back(rest.substr(0, nul));
    }
    // A structure without strings still ends in two NULs.
    if (strings.empty())
        ++pos;
    // The extra step above can go one past the end, and the caller computes table.size() - offset
    // unsigned, so the clamp keeps that from wrapping around.
    return std::min(pos, table.size());
}

} // namespace

// Walks the structures in order and keeps the first usable value of each kind. Damage further on
// ends the walk but keeps the ids already found.
SmbiosIds parseSmbiosIds(std::span<const std::uint8_t> firmwareTable)
{
    if (firmwareTable.size() < FirmwareHeaderSize)
        return {};
    const SmbiosVersion version{firmwareTable[FirmwareHeaderMajorOffset], firmwareTable[FirmwareHeaderMinorOffset]};
    const std::size_t statedLength = readLittleEndian32(firmwareTable.subspan(FirmwareHeaderLengthOffset, 4));
    // The smaller of the stated and the actual length wins, so neither an overstated length nor
    // trailing bytes lead the walk outside the structures.
    const auto table = firmwareTable.subspan(FirmwareHeaderSize,
                                             std::min(statedLength, firmwareTable.size() - FirmwareHeaderSize));

    SmbiosIds ids;
    std::size_t offset = 0;
    while (table.size() - offset >= StructureHeaderSize) {
        const std::uint8_t type = table[offset];
        const std::size_t length = table[offset + 1];
        // A length below 4 could not even cover the structure's own header, and one beyond the
        // rest would make the subspan invalid. Where the next structure starts is then unknown, so
        // the walk stops.
        if (length < StructureHeaderSize || length > table.size() - offset)
            break;
        const auto formatted = table.subspan(offset, length);
        std::vector<std::string_view> strings;
        // Moves offset to the next structure already here; from now on the current one is reached
        // only through formatted and strings.
        offset = readStringSet(table, offset + length, strings);

        if (type == EndOfTableType)
            break;
        if (type == SystemInformationType && length >= MinSystemInformationLength && ids.systemUuid.empty())
            ids.systemUuid = formatSystemUuid(formatted.subspan(SystemUuidOffset, SystemUuidSize), version);
        if (type == BaseboardInformationType && length >= MinBaseboardInformationLength && ids.boardSerial.empty()) {
            // String numbers count from 1 and 0 means no string, so 2 selects strings[1]. A serial
            // that trims to nothing leaves the field empty, and a later baseboard structure may
            // still supply it.
            const std::size_t index = formatted[BaseboardSerialIndexOffset];
            if (index != 0 && index <= strings.size())
                ids.boardSerial = trimmedLatin1(strings[index - 1]);
        }
    }
    return ids;
}

std::string formatCpuIdentity(std::string_view vendor, std::uint32_t signature, std::string_view brand)
{
    std::string folded;
    bool pendingBlank = false;
    for (const char c : upToNul(brand)) {
        if (isAsciiSpace(c)) {
            // A blank is only remembered here and written before the next visible character, so
            // leading and trailing runs vanish: "  Foo   CPU " becomes "Foo CPU".
            pendingBlank = !folded.empty();
            continue;
        }
        if (pendingBlank)
            folded += ' ';
        pendingBlank = false;
        folded += c;
    }
    // 32 bits need at most eight hex digits, plus the terminating NUL. Leading zeros are not
    // written: 0x000906ea gives "906ea".
    std::array<char, 9> hex{};
    std::snprintf(hex.data(), hex.size(), "%x", signature);
    return latin1ToUtf8(upToNul(vendor)) + '|' + hex.data() + '|' + latin1ToUtf8(folded);
}

namespace {

// Each size test covers the version bytes read after it; an unknown anchor gives nullopt, and the
// caller then drops the table.
std::optional<SmbiosVersion> smbiosVersion(std::string_view entryPoint)
{
    if (entryPoint.size() >= Smbios3EntrySize && entryPoint.starts_with(Smbios3Anchor))
        return SmbiosVersion{static_cast<std::uint8_t>(entryPoint[7]), static_cast<std::uint8_t>(entryPoint[8])};
    if (entryPoint.size() >= Smbios2EntrySize && entryPoint.starts_with(Smbios2Anchor))
        return SmbiosVersion{static_cast<std::uint8_t>(entryPoint[6]), static_cast<std::uint8_t>(entryPoint[7])};
    return std::nullopt;
}

// The kernel's copy of the firmware table, in the same form the firmware-table
// call gives: the 8-byte header in front of the structures.
SmbiosIds readFirmwareTable(const std::string& root)
{
    const std::string folder = root + "/sys/firmware/dmi/tables/";
    const auto entryPoint = readSharedFile(folder + "smbios_entry_point", MaxAttributeBytes);
    const auto structures = readSharedFile(folder + "DMI", MaxFirmwareTableBytes);
    if (!entryPoint || !structures)
        return {};
    const auto version = smbiosVersion(*entryPoint);
    if (!version)
        return {};
    // The cast loses nothing, because readSharedFile has already limited the table to
    // MaxFirmwareTableBytes.
    const auto length = static_cast<std::uint32_t>(structures->size());
    std::vector<std::uint8_t> buffer{0,
                                     version->major,
                                     version->minor,
                                     0,
                                     static_cast<std::uint8_t>(length),
                                     static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length >> 16),
                                     static_cast<std::uint8_t>(length >> 24)};
    buffer.insert(buffer.end(), structures->begin(), structures->end());
    return parseSmbiosIds(buffer);
}

std::string upperCased(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// ---- The system disk ------------------------------------------------------------

std::optional<dev_t> deviceHoldingRoot()
{
    struct stat info {};
    if (::stat("/", &info) != 0)
        return std::nullopt;
    return info.st_dev;
}

// Entries under /sys/dev/block and /sys/class/block are symbolic links. They must be resolved
// before wholeDisk takes parent_path, which works on the text alone and would otherwise name the
// folder of links instead of the disk.
fs::path canonicalOrEmpty(const fs::path& path)
{
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    return error ? fs::path() : resolved;
}

// The first device below a stacked one (device mapper, RAID), by name so the
// choice does not depend on the order the folder lists them in.
std::optional<std::string> firstLowerDevice(const fs::path& device)
{
    std::error_code error;
    std::optional<std::string> first;
    // A missing slaves folder only sets error and yields an empty range, so a plain disk gives
    // nullopt just as an empty folder does.
    for (const auto& entry : fs::directory_iterator(device / "slaves", error)) {
        const std::string name = entry.path().filename().string();
        if (!first || name < *first)
            first = name;
    }
    return first;
}

// From the device node of a partition or a stacked device down to its disk.
fs::path wholeDisk(const std::string& root, fs::path device)
{
    // Each step down uses up one round, the one from partition to disk included: dm-0 over sda2
    // goes dm-0, sda2, sda and returns in the third. Running out of rounds, or a link that does
    // not resolve, gives an empty path.
    for (int depth = 0; depth < MaxDeviceStackDepth && !device.empty(); ++depth) {
        std::error_code error;
        if (fs::exists(device / "partition", error)) {
            device = device.parent_path();
            continue;
        }
        const auto lower = firstLowerDevice(device);
        if (!lower)
            return device;
        device = canonicalOrEmpty(root + "/sys/class/block/" + *lower);
    }
    return {};
}

} // namespace

SmbiosIds readSmbiosIds(const DeviceFactSources& sources)
{
    SmbiosIds ids = readFirmwareTable(sources.root);
    const std::string attributes = sources.root + "/sys/class/dmi/id/";
    // Upper case matches the spelling of formatSystemUuid, so the id does not change with the
    // source that supplied it.
    if (ids.systemUuid.empty())
        ids.systemUuid = upperCased(readSharedAttribute(attributes + "product_uuid"));
    if (ids.boardSerial.empty())
        ids.boardSerial = readSharedAttribute(attributes + "board_serial");
    return ids;
}

std::string systemDiskSerial(const DeviceFactSources& sources)
{
    // The default asks about the real "/", whatever sources.root says; a caller with another root
    // passes systemDevice to match it.
    const auto device = sources.systemDevice ? sources.systemDevice : deviceHoldingRoot();
    if (!device)
        return {};
    const std::string node = sources.root + "/sys/dev/block/" + std::to_string(major(*device)) + ':'
        + std::to_string(minor(*device));
    const fs::path disk = wholeDisk(sources.root, canonicalOrEmpty(node));
    if (disk.empty())
        return {};
    // Disk drivers name the serial differently: virtio and MMC on the disk,
    // NVMe on its controller, SCSI and SATA only through the world-wide id.
    for (const char* attribute : {"serial", "device/serial", "wwid", "device/wwid"}) {
        // The first attribute with any text wins, so changing the order of the list can change the
        // serial reported for the same disk.
        std::string serial = readSharedAttribute((disk / attribute).string());
        if (!serial.empty())
            return serial;
    }
    return {};
}

std::string cpuIdentity()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0)
        return {};
    std::array<char, 12> vendor{};
    // The vendor text lies in the registers in the order EBX, EDX, ECX. It is copied out now
    // because the next query overwrites them.
    std::memcpy(vendor.data(), &ebx, 4);
    std::memcpy(vendor.data() + 4, &edx, 4);
    std::memcpy(vendor.data() + 8, &ecx, 4);

    std::uint32_t signature = 0;
    // When the processor lacks leaf 1 the signature stays 0 and is written as "0".
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0)
        signature = eax;

    constexpr unsigned FirstBrandLeaf = 0x80000002;
    constexpr unsigned LastBrandLeaf = 0x80000004;
    std::array<char, 48> brand{};
    // __cpuid does not check the leaf itself, hence this test first. If the brand leaves are
    // absent the array stays all NUL and the brand part comes out empty.
    if (__get_cpuid_max(0x80000000, nullptr) >= LastBrandLeaf) {
        for (unsigned leaf = FirstBrandLeaf; leaf <= LastBrandLeaf; ++leaf) {
            __cpuid(leaf, eax, ebx, ecx, edx);
            // Each leaf yields 16 of the 48 characters, so leaf 0x80000003 writes from offset 16.
            char* out = brand.data() + (leaf - FirstBrandLeaf) * 16;
            for (const unsigned reg : {eax, ebx, ecx, edx}) {
                std::memcpy(out, &reg, 4);
                out += 4;
            }
        }
    }
    return formatCpuIdentity({vendor.data(), vendor.size()}, signature, {brand.data(), brand.size()});
#else
    return {};
#endif
}

std::string machineGuid(const DeviceFactSources& sources)
{
    return readSharedAttribute(sources.root + "/etc/machine-id");
}

DeviceFacts readDeviceFacts(const DeviceFactSources& sources)
{
    const SmbiosIds smbios = readSmbiosIds(sources);
    // The values are matched to the fields of DeviceFacts by position. All are strings, so
    // reordering the struct would swap them without a compile error. cpuIdentity takes no sources
    // and describes the running processor even under a test root.
    return {smbios.systemUuid, smbios.boardSerial, systemDiskSerial(sources), cpuIdentity(), machineGuid(sources)};
}

} // namespace platform
