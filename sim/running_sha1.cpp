/*
 * Computes SHA-1 incrementally: update buffers input in pending_ until a 64-byte block is full,
 * then hands each full block to compress, which folds it into the five words h_. digest pads a
 * copy, so the running state can keep growing afterwards. save and load turn h_, the byte count
 * length_ and pending_ into a fixed 92-byte big-endian record and back.
 */
#include "running_sha1.h"

#include <algorithm>
#include <cstring>

namespace tervo::sim {

namespace {

// Layout: h_ at 0, length_ at 20, pending_ at 28.
constexpr std::size_t kSavedSize = 5 * 4 + 8 + 64;

std::uint32_t rotate(std::uint32_t value, int bits) {
    // Only called with 1, 5 and 30, so neither shift is by 32.
    return (value << bits) | (value >> (32 - bits));
}

void putBigEndian(std::uint8_t* out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

std::uint64_t getBigEndian(const std::uint8_t* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | in[i];
    return value;
}

} // namespace

// These are the standard SHA-1 initial hash values.
RunningSha1::RunningSha1() : h_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0} {}

void RunningSha1::compress(const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<std::uint32_t>(getBigEndian(block + 4 * i, 4));
    // Expands the 16 message words to 80, as the standard schedule defines.
    for (int i = 16; i < 80; ++i)
        w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const std::uint32_t next = rotate(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotate(b, 30);
        b = a;
        a = next;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
}

void RunningSha1::update(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t size = bytes.size();
    // Bytes already waiting in pending_, taken before length_ grows.
    std::size_t used = length_ % 64;
    length_ += size;
    if (used != 0) {
        const std::size_t take = std::min(size, 64 - used);
        std::memcpy(pending_.data() + used, data, take);
        data += take;
        size -= take;
        used += take;
        if (used < 64)
            return;
        compress(pending_.data());
    }
    for (; size >= 64; data += 64, size -= 64)
        compress(data);
    // The tail below 64 bytes waits in pending_ for the next update or digest.
    std::memcpy(pending_.data(), data, size);
}

std::array<std::uint8_t, 20> RunningSha1::digest() const {
    RunningSha1 last = *this;
    // bits is taken before the padding below changes the copy's length.
    const std::uint64_t bits = length_ * 8;
    static const char kPadding[64] = {'\x80'};
    const std::size_t used = length_ % 64;
    // Pads to 56 bytes past a block edge: with 10 bytes pending it adds 46, with 60 pending it
    // adds 60 to reach 120. The padding is 0x80 then zeros, and the 8-byte bit count then fills
    // the block.
    last.update(std::string_view(kPadding, used < 56 ? 56 - used : 120 - used));
    std::uint8_t tail[8];
    putBigEndian(tail, bits, 8);
    last.update(std::string_view(reinterpret_cast<const char*>(tail), 8));
    std::array<std::uint8_t, 20> out{};
    for (int i = 0; i < 5; ++i)
        putBigEndian(out.data() + 4 * i, last.h_[static_cast<std::size_t>(i)], 4);
    return out;
}

std::string RunningSha1::hex() const {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : digest()) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string RunningSha1::save() const {
    std::string bytes(kSavedSize, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    for (int i = 0; i < 5; ++i)
        putBigEndian(out + 4 * i, h_[static_cast<std::size_t>(i)], 4);
    putBigEndian(out + 20, length_, 8);
    std::memcpy(out + 28, pending_.data(), pending_.size());
    return bytes;
}

std::optional<RunningSha1> RunningSha1::load(std::string_view bytes) {
    // Only the size is checked; any 92 bytes are accepted as a state.
    if (bytes.size() != kSavedSize)
        return std::nullopt;
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    RunningSha1 sha;
    for (int i = 0; i < 5; ++i)
        sha.h_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(getBigEndian(in + 4 * i, 4));
    sha.length_ = getBigEndian(in + 20, 8);
    std::memcpy(sha.pending_.data(), in + 28, sha.pending_.size());
    return sha;
}

} // namespace tervo::sim
