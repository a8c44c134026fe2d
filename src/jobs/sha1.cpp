#include "jobs/sha1.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace parvel {

void Sha1::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

// libcrypto fails here only when it is out of memory; nothing sensible can go
// on from a digest that silently is not one.
static void require(int ok) {
    if (ok != 1)
        std::abort();
}

Sha1::Sha1() : context_(EVP_MD_CTX_new()) {
    require(context_ != nullptr ? 1 : 0);
    require(EVP_DigestInit_ex(context_.get(), EVP_sha1(), nullptr));
}

Sha1::~Sha1() = default;

void Sha1::update(const void* data, std::size_t size) {
    if (size != 0)
        require(EVP_DigestUpdate(context_.get(), data, size));
}

Sha1Digest Sha1::finish() {
    Sha1Digest digest{};
    unsigned int length = 0;
    require(EVP_DigestFinal_ex(context_.get(), digest.data(), &length));
    require(length == digest.size() ? 1 : 0);
    return digest;
}

Sha1Digest sha1(std::string_view bytes) {
    Sha1 context;
    context.update(bytes);
    return context.finish();
}

} // namespace parvel
