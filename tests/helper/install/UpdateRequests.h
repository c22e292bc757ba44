#pragma once

// What the elevated side of an update reads, made as the release and the
// application make it: stand-in packages built by dpkg-deb, manifests signed
// with the build's test key (or another key), and the hand-over's bytes.
#include "install/HandOver.h"
#include "install/ReleaseManifest.h"
#include "install/UpdateInstall.h"

#include <gtest/gtest.h>

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace updatetest {

inline std::string sha256Hex(const std::string& bytes)
{
    unsigned char sum[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sum);
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : sum) {
        text.push_back(Digits[byte >> 4]);
        text.push_back(Digits[byte & 0x0f]);
    }
    return text;
}

inline std::string contentsOf(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

// A folder of the test's own, gone with it.
class Scratch {
public:
    Scratch()
    {
        char pattern[] = "/tmp/quorvel-update-install-XXXXXX";
        m_path = ::mkdtemp(pattern) ? pattern : "";
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string path(const std::string& name) const { return m_path + "/" + name; }

    // A package made by dpkg-deb with these control fields and one file, and
    // with `postinst` as its configure script when one is given.
    std::string package(const std::string& name, const std::string& version, const std::string& architecture,
                        const std::string& postinst = {}) const
    {
        const std::string root = path(name + "-" + version + "-" + architecture);
        std::filesystem::create_directories(root + "/DEBIAN");
        std::filesystem::create_directories(root + "/usr/share/doc/" + name);
        if (!postinst.empty()) {
            std::ofstream(root + "/DEBIAN/postinst") << postinst;
            ::chmod((root + "/DEBIAN/postinst").c_str(), 0755);
        }
        std::ofstream(root + "/DEBIAN/control") << "Package: " << name << "\nVersion: " << version
                                                << "\nArchitecture: " << architecture
                                                << "\nMaintainer: Tests <tests@example.invalid>\n"
                                                   "Description: stand-in\n stand-in package of the tests\n";
        std::ofstream(root + "/usr/share/doc/" + name + "/marker") << version << "\n";
        const std::string file = root + ".deb";
        const std::string command = "dpkg-deb --root-owner-group --build '" + root + "' '" + file + "' >/dev/null";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }

private:
    std::string m_path;
};

// Signs as the release does, with the test key pair the build made (the one
// a test build builds in), or with a key of its own for a foreign signer.
class Signer {
public:
    static Signer testKey()
    {
        Signer signer;
        if (FILE* file = std::fopen(QUORVEL_TEST_UPDATE_KEYS "/update-key.pem", "r")) {
            signer.m_key.reset(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
            std::fclose(file);
        }
        return signer;
    }
    static Signer otherKey()
    {
        Signer signer;
        signer.m_key.reset(EVP_EC_gen("P-256"));
        return signer;
    }
    bool isValid() const { return m_key != nullptr; }

    // r|s over SHA-256 of `text`.
    std::string sign(const std::string& text) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        std::size_t length = 0;
        if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) != 1
            || EVP_DigestSign(context.get(), nullptr, &length,
                              reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1)
            return {};
        std::string der(length, '\0');
        if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(der.data()), &length,
                           reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1)
            return {};
        const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
        std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> signature(d2i_ECDSA_SIG(nullptr, &bytes, long(length)),
                                                                         ECDSA_SIG_free);
        unsigned char raw[64] = {};
        if (!signature || BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), raw, 32) != 32
            || BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), raw + 32, 32) != 32)
            return {};
        return std::string(reinterpret_cast<const char*>(raw), sizeof raw);
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key{nullptr, EVP_PKEY_free};
};

inline std::string manifestText(const std::string& version, const std::string& hash, std::uint64_t size = 0)
{
    std::string text = "{\"version\":\"" + version + "\",\"url\":\"https://cdn.example.com/quorvel.deb\","
        "\"sha256\":\"" + hash + "\"";
    if (size > 0)
        text += ",\"size\":" + std::to_string(size);
    return text + "}";
}

// A file holding the hand-over's head and then `tail`, read as a stream.
inline std::string requestFile(const Scratch& scratch, const std::string& head, const std::string& tail)
{
    static int count = 0;
    const std::string path = scratch.path("request-" + std::to_string(++count));
    std::ofstream(path, std::ios::binary) << head << tail;
    return path;
}

inline updateinstall::UpdateInstall::Settings settingsFor(const std::string& folder)
{
    updateinstall::UpdateInstall::Settings settings;
    settings.privateFolder = folder;
    settings.releaseKey = updateinstall::ReleaseManifest::builtInKey();
    settings.stallLimit = std::chrono::milliseconds(300);
    return settings;
}

struct Ran {
    updateinstall::UpdateInstall::Outcome outcome;
    std::uint64_t consumed; // bytes the run took from the request
};

// The install run on a request file as the application writes one, its
// limits timed by `clock` (the system's when none).
inline Ran runRequest(const std::string& folder, const std::string& requestPath,
                      const std::string& runningVersion = "0.4.13", const sluicer::Clock* clock = nullptr)
{
    const int fd = ::open(requestPath.c_str(), O_RDONLY | O_CLOEXEC);
    const auto outcome = updateinstall::UpdateInstall(settingsFor(folder), clock).run({runningVersion}, fd);
    const off_t consumed = ::lseek(fd, 0, SEEK_CUR);
    ::close(fd);
    return {outcome, std::uint64_t(consumed)};
}

inline updateinstall::UpdateInstall::Outcome runOn(const std::string& folder, const std::string& requestPath,
                                                   const std::string& runningVersion = "0.4.13")
{
    return runRequest(folder, requestPath, runningVersion).outcome;
}

// The request for `packageFile` under a manifest of `version` signed with the test key.
inline std::string signedRequest(const Scratch& scratch, const std::string& packageFile, const std::string& version)
{
    const std::string bytes = contentsOf(packageFile);
    const std::string text = manifestText(version, sha256Hex(bytes), bytes.size());
    return requestFile(scratch, updateinstall::HandOver::frame(text, Signer::testKey().sign(text)), bytes);
}

// The install of `packageFile` under a manifest signed with the test key.
inline updateinstall::UpdateInstall::Outcome runSigned(const Scratch& scratch, const std::string& folder,
                                                       const std::string& packageFile, const std::string& version,
                                                       const std::string& runningVersion = "0.4.13")
{
    return runOn(folder, signedRequest(scratch, packageFile, version), runningVersion);
}

} // namespace updatetest
