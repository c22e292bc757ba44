#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The gaming switches' own little store: an INI file with one section per key
// path ("[System\GameConfigStore]") and "Name=decimal" lines, standing in for
// the values of the user's registry hive. Never the application's settings.
class GamingSwitchStore {
public:
    explicit GamingSwitchStore(std::string filePath);

    // The value as a 32-bit number; nullopt when the file, the section or the
    // name is missing or the text is no such number.
    std::optional<std::uint32_t> read(const std::string& keyPath, const std::string& name) const;
    // Sets the value, creating the folder, file, section and line as needed; the
    // rest of the file stays as it was. False when the file cannot be written.
    bool write(const std::string& keyPath, const std::string& name, std::uint32_t value) const;

private:
    std::string m_filePath;
};

} // namespace platform
