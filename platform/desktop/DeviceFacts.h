#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The raw hardware and system values behind the device identity. Each is text
// (UTF-8), empty when its source cannot be read; nothing here reports errors.
//
// The identity must come out the same whoever runs the program on a machine,
// so a source counts only when any local account could read it: a file that
// only root may read (the firmware tables, product_uuid, board_serial on most
// systems) is treated as unreadable even when the caller is root.
struct DeviceFacts {
    std::string systemUuid;  // firmware SMBIOS type 1 UUID, 8-4-4-4-12 upper-case hex
    std::string boardSerial; // SMBIOS type 2 serial number
    std::string diskSerial;  // serial of the disk that holds "/"
    std::string cpu;         // vendor|signature|brand from cpuid
    std::string machineGuid; // /etc/machine-id

    bool operator==(const DeviceFacts&) const = default;
};

struct SmbiosIds {
    std::string systemUuid;
    std::string boardSerial;

    bool operator==(const SmbiosIds&) const = default;
};

// Parses a raw SMBIOS table in the firmware-table form: an 8-byte header
// (calling method, major version, minor version, DMI revision, table length as
// 32-bit little-endian) followed by the structures. Bytes past the stated
// length, or past the buffer, are never read.
SmbiosIds parseSmbiosIds(std::span<const std::uint8_t> firmwareTable);

// "vendor|signature|brand": the vendor's 12 characters and the brand's 48 up to
// their first NUL, the signature in lower-case hex, the brand's blank runs
// folded to one blank and its ends trimmed.
std::string formatCpuIdentity(std::string_view vendor, std::uint32_t signature, std::string_view brand);

// Where the facts come from. The defaults read this machine; tests point root
// at a folder laid out like / and name the device that holds the system.
struct DeviceFactSources {
    std::string root;                       // prefix of every /sys, /etc and /proc path
    std::optional<dev_t> systemDevice = {}; // default: the block device holding "/"
};

SmbiosIds readSmbiosIds(const DeviceFactSources& sources = {});
std::string systemDiskSerial(const DeviceFactSources& sources = {});
// Empty on processors without the cpuid instruction.
std::string cpuIdentity();
std::string machineGuid(const DeviceFactSources& sources = {});

DeviceFacts readDeviceFacts(const DeviceFactSources& sources = {});

} // namespace platform
