#include "wire/frame.h"

#include <array>
#include <cstring>

namespace tervo::wire {

namespace {

constexpr std::array<std::uint16_t, 256> makeCrc16Table() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> makeCrc8Table() {
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint8_t crc = static_cast<std::uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrc16Table = makeCrc16Table();
constexpr auto kCrc8Table = makeCrc8Table();

bool knownType(std::uint8_t type) {
    switch (static_cast<FrameType>(type)) {
    case FrameType::Hello:
    case FrameType::HelloAck:
    case FrameType::Command:
    case FrameType::Response:
    case FrameType::Busy:
    case FrameType::Nak:
        return true;
    }
    return false;
}

const std::uint8_t* bytes(const std::string& s, std::size_t at = 0) {
    return reinterpret_cast<const std::uint8_t*>(s.data()) + at;
}

// The CRC-16 register after one more byte.
std::uint16_t crcStep(std::uint16_t crc, std::uint8_t byte) {
    return static_cast<std::uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ byte) & 0xFF]);
}

// a * b modulo the CRC polynomial, both taken as polynomials over GF(2).
std::uint16_t mulMod(std::uint16_t a, std::uint16_t b) {
    std::uint16_t r = 0;
    for (int bit = 15; bit >= 0; --bit) {
        r = static_cast<std::uint16_t>((r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1);
        if ((b >> bit) & 1)
            r ^= a;
    }
    return r;
}

// The longest stretch a frame check covers: header from the address on, and payload.
constexpr std::size_t kMaxChecked = kHeaderSize - 2 + kMaxPayload;
// Up to this many bytes a frame check runs through the bytes themselves:
// cheaper for the short frames that make up most of a link's traffic, and
// still a bounded cost for each start mark.
constexpr std::size_t kDirectCheck = 64;

// What n zero bytes do to the CRC register: multiply it by x^(8n), for every
// n a frame check may cover.
const std::array<std::uint16_t, kMaxChecked + 1>& zeroBytesFactor() {
    static const auto table = [] {
        std::array<std::uint16_t, kMaxChecked + 1> t{};
        t[0] = 1;
        for (std::size_t n = 1; n < t.size(); ++n)
            t[n] = crcStep(t[n - 1], 0);
        return t;
    }();
    return table;
}

} // namespace

std::uint8_t crc8(const std::uint8_t* data, std::size_t size) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
        crc = kCrc8Table[crc ^ data[i]];
    return crc;
}

std::uint16_t crc16(const std::uint8_t* data, std::size_t size) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

std::string encode(const Frame& frame) {
    const std::size_t n = frame.payload.size();
    std::string out;
    out.reserve(kHeaderSize + n + kTrailerSize);
    out.push_back(static_cast<char>(kSync1));
    out.push_back(static_cast<char>(kSync2));
    out.push_back(static_cast<char>(frame.address));
    out.push_back(static_cast<char>(frame.type));
    out.push_back(static_cast<char>(frame.seq));
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>((n >> 8) & 0xFF));
    out.push_back(static_cast<char>(crc8(bytes(out, 2), 5)));
    out += frame.payload;
    const std::uint16_t crc = crc16(bytes(out, 2), out.size() - 2);
    out.push_back(static_cast<char>(crc & 0xFF));
    out.push_back(static_cast<char>(crc >> 8));
    return out;
}

void Decoder::feed(const char* data, std::size_t size) {
    if (data == nullptr || size == 0)
        return;
    // Only once the consumed part is at least half of what is kept, so that
    // every byte is moved a bounded number of times.
    if (pos_ > 0 && pos_ >= buffer_.size() / 2)
        compact();
    buffer_.append(data, size);
}

void Decoder::compact() {
    buffer_.erase(0, pos_);
    // The registers only count relative to each other: those that are left
    // keep their values, and with none left a new run starts anywhere.
    if (crcAt_.size() > pos_)
        crcAt_.erase(crcAt_.begin(), crcAt_.begin() + static_cast<std::ptrdiff_t>(pos_));
    else
        crcAt_.assign(1, 0);
    dropped_ += pos_;
    pos_ = 0;
}

void Decoder::clear() {
    dropped_ += buffer_.size();
    buffer_.clear();
    crcAt_.assign(1, 0);
    pos_ = 0;
    pending_ = 0;
}

// CRC-16/CCITT-FALSE of buffer_[from..to). A short stretch is simply run
// through; for a long one the registers of the whole buffer are worked out
// (once per byte, as far as needed), and since the register runs linearly,
// the check of the stretch follows from the registers at its two ends.
std::uint16_t Decoder::frameCrc(std::size_t from, std::size_t to) {
    if (to - from <= kDirectCheck) {
        checked_ += to - from;
        return crc16(bytes(buffer_, from), to - from);
    }
    if (crcAt_.size() <= to) {
        std::size_t at = crcAt_.size();
        checked_ += to + 1 - at;
        crcAt_.resize(to + 1);
        for (std::uint16_t crc = crcAt_[at - 1]; at <= to; ++at) {
            crc = crcStep(crc, static_cast<std::uint8_t>(buffer_[at - 1]));
            crcAt_[at] = crc;
        }
    }
    const std::uint16_t factor = zeroBytesFactor()[to - from];
    return static_cast<std::uint16_t>(
        crcAt_[to] ^ mulMod(static_cast<std::uint16_t>(crcAt_[from] ^ 0xFFFF), factor));
}

std::optional<PendingFrame> Decoder::pending() const {
    if (pending_ == 0)
        return std::nullopt;
    const std::uint8_t* h = bytes(buffer_, pos_);
    return PendingFrame{dropped_ + pos_, pending_, h[2], static_cast<FrameType>(h[3]), h[4]};
}

void Decoder::dropPending() {
    if (pending_ == 0)
        return;
    pending_ = 0;
    ++pos_;
}

std::optional<DecodeEvent> Decoder::next() {
    pending_ = 0;
    for (;;) {
        // 1. Start mark.
        const std::size_t size = buffer_.size();
        std::size_t start = pos_;
        for (;;) {
            const void* mark =
                start < size ? std::memchr(buffer_.data() + start, kSync1, size - start) : nullptr;
            if (mark == nullptr) {
                pos_ = size;
                return std::nullopt;
            }
            start = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.data());
            if (start + 1 >= size) {
                pos_ = start; // a trailing SYNC1: its SYNC2 may come with the next read
                return std::nullopt;
            }
            if (static_cast<std::uint8_t>(buffer_[start + 1]) == kSync2)
                break;
            ++start;
        }
        pos_ = start;

        // 2. Header.
        if (size - start < kHeaderSize)
            return std::nullopt;
        const std::uint8_t* h = bytes(buffer_, start);
        const std::size_t length = h[5] | (std::size_t{h[6]} << 8);
        if (crc8(h + 2, 5) != h[7] || length > kMaxPayload || !knownType(h[3])) {
            pos_ = start + 1;
            continue;
        }

        // 3. Payload and frame check.
        const std::size_t total = kHeaderSize + length + kTrailerSize;
        if (size - start < total) {
            pending_ = total;
            return std::nullopt;
        }
        Frame frame;
        frame.address = h[2];
        frame.type = static_cast<FrameType>(h[3]);
        frame.seq = h[4];
        const std::uint16_t crc = static_cast<std::uint16_t>(h[total - 2] | (h[total - 1] << 8));
        if (frameCrc(start + 2, start + total - kTrailerSize) != crc) {
            pos_ = start + 1;
            return DecodeEvent{DecodeEvent::Damaged, std::move(frame)};
        }
        frame.payload.assign(buffer_, start + kHeaderSize, length);
        pos_ = start + total;
        return DecodeEvent{DecodeEvent::Decoded, std::move(frame)};
    }
}

std::string commandPayload(std::string_view command, std::string_view arguments) {
    std::string out;
    out.reserve(command.size() + 1 + arguments.size());
    out.append(command);
    out.push_back('\0');
    out.append(arguments);
    return out;
}

bool parseCommandPayload(std::string_view payload, std::string& command, std::string& arguments) {
    const auto nul = payload.find('\0');
    if (nul == std::string_view::npos)
        return false;
    const auto rest = payload.substr(nul + 1);
    if (rest.find('\0') != std::string_view::npos)
        return false;
    command.assign(payload.substr(0, nul));
    arguments.assign(rest);
    return true;
}

std::string responsePayload(std::int32_t code, std::string_view text) {
    const auto u = static_cast<std::uint32_t>(code);
    std::string out;
    out.reserve(4 + text.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    out.append(text);
    return out;
}

bool parseResponsePayload(std::string_view payload, std::int32_t& code, std::string& text) {
    if (payload.size() < 4)
        return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t{static_cast<std::uint8_t>(payload[i])} << (8 * i);
    code = static_cast<std::int32_t>(u);
    text.assign(payload.substr(4));
    return true;
}

} // namespace tervo::wire
