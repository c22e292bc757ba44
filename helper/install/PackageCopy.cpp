/*
 * Streams a package from a timed input into an open descriptor and feeds the same bytes to
 * SHA-256, so the digest describes what was written. Each chunk is read, counted against the cap,
 * hashed and then written in full; the end of the stream leads to the final digest and an fsync.
 * The result starts out as ReadFailed, so a return that sets no outcome reports that one.
 */
#include "install/PackageCopy.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <unistd.h>

namespace updateinstall {

namespace {

constexpr std::size_t ChunkBytes = 65536;

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string hexOf(const unsigned char* bytes, unsigned int size)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(std::size_t(size) * 2);
    for (unsigned int i = 0; i < size; ++i) {
        text.push_back(Digits[bytes[i] >> 4]);
        text.push_back(Digits[bytes[i] & 0x0f]);
    }
    return text;
}

// write may take only part of a chunk, so the loop goes on from where it stopped. A count of zero
// carries no errno and is reported as EIO.
bool writeAll(int fd, const char* data, std::size_t size, int& error)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

} // namespace

PackageCopy::Result PackageCopy::copy(TimedInput& in, int out, std::uint64_t cap)
{
    Result result;
    const std::unique_ptr<EVP_MD_CTX, DigestFree> digest(EVP_MD_CTX_new());
    if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1)
        return result;
    std::array<char, ChunkBytes> buffer {};
    // At the top of the loop result.bytes is at most cap, so the subtraction cannot wrap. With a
    // cap of 100000 and full chunks the reads ask for 65536 and then 34465 bytes; at exactly the
    // cap one byte is still asked for, which tells the end from an excess.
    for (;;) {
        // One byte past the cap at most: enough to tell that more is coming,
        // and nothing of the rest is taken from the stream.
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(buffer.size(), cap - result.bytes + 1));
        std::size_t got = 0;
        const TimedInput::Status status = in.read(buffer.data(), wanted, got);
        if (status == TimedInput::Status::End)
            break;
        if (status != TimedInput::Status::Data) {
            result.error = status == TimedInput::Status::Stalled ? ETIMEDOUT : in.error();
            return result;
        }
        result.bytes += std::uint64_t(got);
        // Checked before hashing and writing, so the chunk that crosses the cap is dropped whole.
        if (result.bytes > cap) {
            result.outcome = Outcome::TooLarge;
            return result;
        }
        EVP_DigestUpdate(digest.get(), buffer.data(), got);
        if (!writeAll(out, buffer.data(), got, result.error)) {
            result.outcome = Outcome::WriteFailed;
            return result;
        }
    }
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(digest.get(), sum, &size) != 1)
        return result;
    // A disk error that write did not show can still surface here, so Copied is set only
    // afterwards.
    if (::fsync(out) != 0) {
        result.error = errno;
        result.outcome = Outcome::WriteFailed;
        return result;
    }
    result.outcome = Outcome::Copied;
    result.sha256Hex = hexOf(sum, size);
    return result;
}

} // namespace updateinstall
