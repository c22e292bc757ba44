#pragma once

#include <QByteArray>

#include <memory>

struct evp_md_ctx_st;

// A running SHA-256 over bytes that arrive in pieces (OpenSSL's EVP).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void reset();
    void add(const char* data, qsizetype size);
    void add(const QByteArray& data) { add(data.constData(), data.size()); }
    // 64 lower-case hexadecimal characters of what was added since the last
    // reset; the running state is left as it was.
    QByteArray hexDigest() const;

private:
    struct ContextFree {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> m_context;
};
