/*
 * Sets up the private folder pair that the deep-clean tests open, and gives them paths for links
 * and moved folders outside it. A test may write a token with a chosen time, then calls `open()`
 * and works through the returned object.
 */
#pragma once

// A deep-clean folder of the test's own, as the launcher leaves it for the
// elevated copy: <temporary>/Quorvel/deep-clean, both private to this user.
#include "boost/DeepCleanFolder.h"

#include "SpawnedProgram.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace deepfolder {

constexpr std::int64_t Second = 1'000'000'000;
// Must come before `TokenFile`, which is built from it at start-up.
const std::string Token(64, 'a');
const std::string TokenFile = Token + ".token";

class DeepFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // Modes are set explicitly afterwards, since the umask decides those of new folders.
        ASSERT_TRUE(m_folder.isValid());
        std::filesystem::create_directories(folder());
        ::chmod(product().c_str(), 0700);
        ::chmod(folder().c_str(), 0700);
    }

    std::filesystem::path product() const { return m_folder.path() / "Quorvel"; }
    std::filesystem::path folder() const { return product() / "deep-clean"; }
    std::filesystem::path outside() const { return m_folder.path() / "target"; }
    std::filesystem::path m_folderAside() const { return m_folder.path() / "aside"; }

    // The token file written at `modifiedNs`.
    void token(const std::string& content, std::int64_t modifiedNs) const
    {
        std::ofstream(folder() / TokenFile) << content;
        // Splits nanoseconds into whole seconds and the rest, for access and modification alike.
        const timespec times[2] = {{modifiedNs / Second, modifiedNs % Second}, {modifiedNs / Second, modifiedNs % Second}};
        ::utimensat(AT_FDCWD, (folder() / TokenFile).c_str(), times, 0);
    }

    std::optional<platform::DeepCleanFolder> open() const
    {
        // A refused folder comes back as an empty optional.
        return platform::DeepCleanFolder::open(product().string(), "deep-clean", ::getuid());
    }

private:
    TemporaryFolder m_folder;
};

} // namespace deepfolder
