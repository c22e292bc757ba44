/*
 * Checks how hardware and machine identifiers are read on Linux. Small builders assemble SMBIOS
 * tables byte by byte for the parser, while a fixture lays out a temporary tree like sysfs and
 * /etc and hands its root and a device number to the readers. File modes matter there as much as
 * contents, because a value that some accounts may not read must not be used. The last tests read
 * the real machine, so they depend on the host.
 */
#include "desktop/DeviceFacts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using platform::DeviceFactSources;
using platform::SmbiosIds;
using Bytes = std::vector<std::uint8_t>;

namespace {

// ---- SMBIOS fixtures ------------------------------------------------------------

constexpr std::uint8_t SystemType = 1;
constexpr std::uint8_t BaseboardType = 2;
constexpr std::uint8_t ChassisType = 3;
constexpr std::uint8_t EndType = 127;

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One structure: type, length, a handle, the rest of the formatted area, then
// the string set closed by an empty string (two NULs when it has none).
Bytes structure(std::uint8_t type, const Bytes& formattedTail, std::initializer_list<std::string> strings = {})
{
    // The length counts the 4 header bytes and the tail but not the strings: a type 1 tail of 4 +
    // 16 + 1 = 21 bytes gives 25. Being one byte, it limits the tail to 251.
    Bytes bytes{type, static_cast<std::uint8_t>(4 + formattedTail.size()), 0x00, 0x01};
    bytes.insert(bytes.end(), formattedTail.begin(), formattedTail.end());
    for (const std::string& text : strings) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    // With strings, the last one's NUL and the closing one already make the pair. Without this
    // extra NUL, the next structure's type byte would be taken for string data.
    if (strings.size() == 0)
        bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// A stored UUID of bytes 0x00 to 0x0f, so each byte's place shows in the text.
Bytes storedUuid()
{
    Bytes uuid;
    for (std::uint8_t b = 0; b < 16; ++b)
        uuid.push_back(b);
    return uuid;
}

// The UUID starts at offset 8, after the 4 header bytes and the 4 indexes, and ends at 24.
Bytes systemInformation(const Bytes& uuid = storedUuid())
{
    // Manufacturer, product, version and serial string indexes, the UUID, the wake-up type.
    return structure(SystemType, join({{0, 0, 0, 0}, uuid, {0x06}}));
}

// The serial index sits at offset 7. Indexes count from 1, and 0 means no string. The first three
// may point past the given strings, as the tests compare just the serial.
Bytes baseboard(std::uint8_t serialIndex, std::initializer_list<std::string> strings)
{
    return structure(BaseboardType, {1, 2, 3, serialIndex}, strings);
}

Bytes endOfTable()
{
    return structure(EndType, {});
}

// Puts an 8-byte header before the structures, with the version in bytes 1 and 2 and the length in
// bytes 4 to 7, lowest byte first. The length leaves out the header: 300 bytes of structures are
// stored as 2c 01 00 00.
Bytes firmwareTable(std::uint8_t major, std::uint8_t minor, const Bytes& structures)
{
    const auto length = static_cast<std::uint32_t>(structures.size());
    Bytes table{0, major, minor, 0, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    table.insert(table.end(), structures.begin(), structures.end());
    return table;
}

// Changes the stated length alone, so that it can disagree with the bytes present. The table must
// already have its header.
Bytes withStatedLength(Bytes table, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        table[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return table;
}

// From version 2.6 the first three fields are stored lowest byte first, so 00 01 02 03 reads as
// 03020100 and 04 05 as 0504. The last 8 bytes keep their order.
const std::string SwappedUuid = "03020100-0504-0706-0809-0A0B0C0D0E0F";
const std::string StoredOrderUuid = "00010203-0405-0607-0809-0A0B0C0D0E0F";

struct SmbiosCase {
    const char* name;
    Bytes table;
    SmbiosIds expected;
};

std::vector<SmbiosCase> smbiosCases()
{
    const Bytes both = join({systemInformation(), baseboard(2, {"Maker", "AB12"}), endOfTable()});
    const Bytes noStrings = structure(ChassisType, {1, 2, 3, 4, 5});
    // A type 1 too short to hold the UUID field.
    const Bytes shortSystem = structure(SystemType, {0, 0, 0, 0, 9, 9, 9, 9});
    Bytes unterminatedSerial = join({systemInformation(), baseboard(1, {"RUNS-TO-END"})});
    // Drops the string's NUL and the set's, so the table ends on the last letter. The header is
    // added later, so its stated length matches the cut data.
    unterminatedSerial.resize(unterminatedSerial.size() - 2);

    // The two ids are searched for independently and the first usable value wins. An index of 0 or
    // past the strings, a blank serial, or a type 1 without room for the UUID leaves the place to
    // a later structure. A length under 4 stops the walk, since it cannot cover the structure's
    // own header. With 20 bytes stated, the 25 of a type 1 do not fit, so its UUID is not read.
    return {
        {"2.6 swaps the first three UUID fields", firmwareTable(2, 6, both), {SwappedUuid, "AB12"}},
        {"3.0 swaps them too", firmwareTable(3, 0, both), {SwappedUuid, "AB12"}},
        {"2.5 keeps the stored order", firmwareTable(2, 5, both), {StoredOrderUuid, "AB12"}},
        {"serial index 0, then a real serial",
         firmwareTable(2, 8, join({baseboard(0, {"Maker"}), baseboard(1, {"SECOND"}), endOfTable()})),
         {"", "SECOND"}},
        {"serial index past the strings, then a real serial",
         firmwareTable(2, 8, join({baseboard(3, {"Maker"}), baseboard(1, {"LATER"})})),
         {"", "LATER"}},
        {"the first serial wins",
         firmwareTable(2, 8, join({baseboard(1, {"FIRST"}), baseboard(1, {"SECOND"})})),
         {"", "FIRST"}},
        {"a blank serial leaves room for a later one",
         firmwareTable(2, 8, join({baseboard(1, {"   "}), baseboard(1, {"LATER"})})),
         {"", "LATER"}},
        {"serial trimmed", firmwareTable(2, 8, baseboard(1, {"\t AB12  "})), {"", "AB12"}},
        {"serial read as Latin-1", firmwareTable(2, 8, baseboard(1, {"S\xe9rie"})), {"", "S\xc3\xa9rie"}},
        {"a structure without strings is skipped whole",
         firmwareTable(2, 8, join({noStrings, baseboard(1, {"AFTER"})})),
         {"", "AFTER"}},
        {"a short type 1, then a full one",
         firmwareTable(2, 6, join({shortSystem, systemInformation()})),
         {SwappedUuid, ""}},
        {"the first UUID wins",
         firmwareTable(2, 5, join({systemInformation(), systemInformation(Bytes(16, 0xaa))})),
         {StoredOrderUuid, ""}},
        {"the end of table ends the walk",
         firmwareTable(2, 8, join({endOfTable(), systemInformation(), baseboard(1, {"HIDDEN"})})),
         {"", ""}},
        {"a string running to the table end is taken whole",
         firmwareTable(2, 6, unterminatedSerial),
         {SwappedUuid, "RUNS-TO-END"}},
        {"a length below 4 stops the walk",
         firmwareTable(2, 8, join({Bytes{ChassisType, 3, 0, 0, 0, 0}, baseboard(1, {"UNREAD"})})),
         {"", ""}},
        {"a formatted area past the stated length is not read",
         withStatedLength(firmwareTable(2, 6, systemInformation()), 20),
         {"", ""}},
        {"a stated length past the buffer is cut to the buffer",
         withStatedLength(firmwareTable(2, 6, join({systemInformation(), baseboard(1, {"KEPT"})})), 0xffffffff),
         {SwappedUuid, "KEPT"}},
        {"fewer than 4 bytes after the last structure", firmwareTable(2, 8, join({baseboard(1, {"A1"}), {1, 2}})),
         {"", "A1"}},
        {"a header alone", firmwareTable(2, 8, {}), {"", ""}},
        {"shorter than the header", Bytes{0, 2, 8, 0, 0, 0, 0}, {"", ""}},
    };
}

TEST(ParseSmbiosIds, FixtureTables)
{
    for (const SmbiosCase& c : smbiosCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::parseSmbiosIds(c.table), c.expected);
    }
}

TEST(FormatCpuIdentity, FoldsTheBrandAndStopsAtNul)
{
    using namespace std::string_literals;
    // The s suffix keeps the bytes after \0, so the cut at NUL is really tested. The signature
    // prints as lower-case hex without a prefix.
    EXPECT_EQ(platform::formatCpuIdentity("GenuineIntel", 0x906ea, "  Intel(R) Core(TM)\t i7-8700   CPU\0junk"s),
              "GenuineIntel|906ea|Intel(R) Core(TM) i7-8700 CPU");
    // Empty parts keep their separators, so the fields stay in place.
    EXPECT_EQ(platform::formatCpuIdentity("Odd\0Vendor!!"s, 0, std::string(48, '\0')), "Odd|0|");
}

// ---- The Linux sources, in a tree laid out like / -----------------------------------

class DeviceFactsTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        char root[] = "/tmp/quorvel-devicefacts-XXXXXX";
        // A fatal failure in SetUp skips the test body. Otherwise an empty m_root would make the
        // helpers write to real paths under /sys and /etc.
        ASSERT_NE(::mkdtemp(root), nullptr);
        m_root = root;
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Mode 0444 is what any account may read; 0400 only root.
    void writeFile(const std::string& relative, const std::string& bytes, fs::perms mode = WorldReadable) const
    {
        const fs::path path = m_root + "/" + relative;
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, before the mode changes. The
        // mode comes last because an ordinary account could not open a 0444 file for writing.
        std::ofstream(path, std::ios::binary) << bytes;
        fs::permissions(path, mode);
    }

    void link(const std::string& relative, const std::string& target) const
    {
        // The target is stored as given, so a relative one counts from the folder holding the
        // link: ../../devices in sys/dev/block leads to sys/devices.
        const fs::path path = m_root + "/" + relative;
        fs::create_directories(path.parent_path());
        fs::create_directory_symlink(target, path);
    }

    void makeFolder(const std::string& relative) const { fs::create_directories(m_root + "/" + relative); }

    DeviceFactSources sources(unsigned major, unsigned minor) const { return {m_root, ::makedev(major, minor)}; }

    static constexpr fs::perms WorldReadable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // The test process owns these files and can still open them at 0400. Readers therefore have to
    // look at the mode bits to ignore them; waiting for a failed open is not enough.
    static constexpr fs::perms RootOnly = fs::perms::owner_read;

    std::string m_root;
};

// vda with its partition vda2, as sysfs links them.
constexpr const char* VirtioDisk = "sys/devices/pci0000:00/virtio1/block/vda";

TEST_F(DeviceFactsTree, DiskSerialOfThePartitionsDisk)
{
    // The device number leads to vda2, which has no serial of its own, so the answer has to come
    // from the disk's folder above it.
    writeFile(std::string(VirtioDisk) + "/serial", "  VSER-123\n");
    writeFile(std::string(VirtioDisk) + "/vda2/partition", "2\n");
    link("sys/dev/block/254:2", "../../devices/pci0000:00/virtio1/block/vda/vda2");

    EXPECT_EQ(platform::systemDiskSerial(sources(254, 2)), "VSER-123");
    EXPECT_EQ(platform::systemDiskSerial(sources(254, 9)), "") << "no such device";
}

TEST_F(DeviceFactsTree, DiskSerialBelowStackedDevices)
{
    // dm-1 (LVM) on dm-0 (LUKS) on sda3; SCSI disks name their serial only in the wwid.
    const std::string disk = "sys/devices/pci0000:00/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    writeFile(disk + "/device/wwid", "t10.ATA     Samsung SSD 860  S3Z9NB0K123456A\n");
    writeFile(disk + "/sda3/partition", "3\n");
    link("sys/class/block/sda3", "../../devices/pci0000:00/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda3");
    // The slaves entry is an empty folder, so its name has to be looked up in sys/class/block. The
    // path runs from 253:1 through dm-1, dm-0 and sda3 up to sda and its device/wwid.
    makeFolder("sys/devices/virtual/block/dm-0/slaves/sda3");
    link("sys/class/block/dm-0", "../../devices/virtual/block/dm-0");
    makeFolder("sys/devices/virtual/block/dm-1/slaves/dm-0");
    link("sys/dev/block/253:1", "../../devices/virtual/block/dm-1");

    EXPECT_EQ(platform::systemDiskSerial(sources(253, 1)), "t10.ATA     Samsung SSD 860  S3Z9NB0K123456A");
}

TEST_F(DeviceFactsTree, DiskSerialOnlyFromWhatEveryoneMayRead)
{
    // NVMe: the namespace's serial lives on the controller; here it is root-only,
    // so the world-readable wwid is the one every account agrees on.
    const std::string disk = "sys/devices/pci0000:00/nvme/nvme0/nvme0n1";
    writeFile("sys/devices/pci0000:00/nvme/nvme0/serial", "S4EWNX0R123456\n", RootOnly);
    link(disk + "/device", "../../nvme0");
    writeFile(disk + "/wwid", "eui.0025385b71b1c8a4\n");
    link("sys/dev/block/259:0", "../../devices/pci0000:00/nvme/nvme0/nvme0n1");

    EXPECT_EQ(platform::systemDiskSerial(sources(259, 0)), "eui.0025385b71b1c8a4");

    // Just the mode changes between the reads: once readable, the serial outranks the wwid, and
    // the first result must not be cached.
    fs::permissions(m_root + "/sys/devices/pci0000:00/nvme/nvme0/serial", WorldReadable);
    EXPECT_EQ(platform::systemDiskSerial(sources(259, 0)), "S4EWNX0R123456");
}

TEST_F(DeviceFactsTree, FirmwareTableWhenEveryoneMayReadIt)
{
    // "_SM3_" entry point: version 3.2 at bytes 7 and 8.
    std::string entryPoint(24, '\0');
    entryPoint.replace(0, 5, "_SM3_");
    entryPoint[7] = 3;
    entryPoint[8] = 2;
    const Bytes structures = join({systemInformation(), baseboard(1, {"BOARD-1"}), endOfTable()});
    writeFile("sys/firmware/dmi/tables/smbios_entry_point", entryPoint);
    // Holds bare structures, without the header that firmwareTable adds; the version comes from
    // the entry point.
    writeFile("sys/firmware/dmi/tables/DMI", std::string(structures.begin(), structures.end()));
    // These values differ from the table's, so the test fails if the attributes are preferred.
    writeFile("sys/class/dmi/id/product_uuid", "ffffffff-0000-0000-0000-000000000000\n");
    writeFile("sys/class/dmi/id/board_serial", "OTHER\n");

    EXPECT_EQ(platform::readSmbiosIds(sources(0, 0)), (SmbiosIds{SwappedUuid, "BOARD-1"}));
}

TEST_F(DeviceFactsTree, AttributesWhenTheTableIsRootOnly)
{
    std::string entryPoint(31, '\0');
    // This form of entry point has its version at bytes 6 and 7, here 2.8.
    entryPoint.replace(0, 4, "_SM_");
    entryPoint[6] = 2;
    entryPoint[7] = 8;
    const Bytes structures = join({systemInformation(), baseboard(1, {"BOARD-1"})});
    writeFile("sys/firmware/dmi/tables/smbios_entry_point", entryPoint, RootOnly);
    writeFile("sys/firmware/dmi/tables/DMI", std::string(structures.begin(), structures.end()), RootOnly);
    // Already in text order, so the letter case changes but no bytes are swapped. The board serial
    // is root-only in both places and stays empty.
    writeFile("sys/class/dmi/id/product_uuid", "4c4c4544-0042-3510-8052-b4c04f564433\n");
    writeFile("sys/class/dmi/id/board_serial", "/7X5LB23/CNWS20089H0E2A/\n", RootOnly);

    EXPECT_EQ(platform::readSmbiosIds(sources(0, 0)), (SmbiosIds{"4C4C4544-0042-3510-8052-B4C04F564433", ""}));
}

TEST_F(DeviceFactsTree, MachineIdWhenEveryoneMayReadIt)
{
    writeFile("etc/machine-id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    EXPECT_EQ(platform::machineGuid(sources(0, 0)), "3d1219c7c4c5404aaa1f6d2a48adfda4");

    // An id that some accounts may not read comes back as an empty string.
    fs::permissions(m_root + "/etc/machine-id", RootOnly);
    EXPECT_EQ(platform::machineGuid(sources(0, 0)), "");
}

// ---- This machine -----------------------------------------------------------------------

std::string cpuinfoField(const std::string& name)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        // The first match wins, which is the first processor listed; a name that is not found
        // gives an empty string.
        if (line.rfind(name, 0) != 0)
            continue;
        const std::size_t colon = line.find(':');
        return colon == std::string::npos ? std::string() : line.substr(line.find_first_not_of(' ', colon + 1));
    }
    return {};
}

// Family, model and stepping as the kernel derives them from the signature.
std::string kernelStyleSignature(std::uint32_t signature)
{
    // For 0x906ea the result is family 6, model 0x90 + 0xe = 158 and stepping 10, written
    // "6/158/10".
    const std::uint32_t baseFamily = (signature >> 8) & 0xf;
    // The extended family counts just when the base is 15: 0x800f11 gives 15 + 8 = 23.
    const std::uint32_t family = baseFamily == 0xf ? baseFamily + ((signature >> 20) & 0xff) : baseFamily;
    std::uint32_t model = (signature >> 4) & 0xf;
    if (family >= 6)
        model += ((signature >> 16) & 0xf) << 4;
    return std::to_string(family) + "/" + std::to_string(model) + "/" + std::to_string(signature & 0xf);
}

TEST(DeviceFactsOfThisMachine, StableAcrossReads)
{
    EXPECT_EQ(platform::readDeviceFacts(), platform::readDeviceFacts());
}

#if defined(__x86_64__) || defined(__i386__)
TEST(DeviceFactsOfThisMachine, CpuAgreesWithTheKernel)
{
    const std::string cpu = platform::cpuIdentity();
    const std::string vendor = cpuinfoField("vendor_id");
    // The tab keeps "model" from matching the "model name" line.
    const std::string kernelSignature = cpuinfoField("cpu family") + "/" + cpuinfoField("model\t") + "/"
        + cpuinfoField("stepping");
    ASSERT_FALSE(vendor.empty());
    // Takes one character more than the vendor, so the separator is compared too and a longer
    // vendor name cannot pass.
    EXPECT_EQ(cpu.substr(0, vendor.size() + 1), vendor + "|");
    // Hypervisors may rename the processor for the kernel, so the brand is not compared.
    const std::size_t signatureStart = vendor.size() + 1;
    const std::string signature = cpu.substr(signatureStart, cpu.find('|', signatureStart) - signatureStart);
    // The identity holds the raw signature in hex while the kernel lists decoded decimal parts, so
    // it is decoded before the comparison.
    EXPECT_EQ(kernelStyleSignature(static_cast<std::uint32_t>(std::stoul(signature, nullptr, 16))), kernelSignature);
}
#endif

} // namespace
