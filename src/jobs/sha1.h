#pragma once
// SHA-1 (FIPS 180-1) for the password digests and the journal check.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct evp_md_ctx_st;

namespace parvel {

using Sha1Digest = std::array<std::uint8_t, 20>;

// Streaming context: add any number of byte runs, then finish once.
class Sha1 {
public:
    Sha1();
    ~Sha1();
    Sha1(const Sha1&) = delete;
    Sha1& operator=(const Sha1&) = delete;

    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // The digest in the standard output byte order. The context is spent.
    Sha1Digest finish();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

Sha1Digest sha1(std::string_view bytes);

} // namespace parvel
