#include "wire/frame.h"

#include <array>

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
    if (pos_ > 0) {
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
    buffer_.append(data, size);
}

void Decoder::clear() {
    buffer_.clear();
    pos_ = 0;
    pending_ = 0;
}

std::optional<DecodeEvent> Decoder::next() {
    pending_ = 0;
    for (;;) {
        // 1. Start mark.
        std::size_t start = pos_;
        while (start + 1 < buffer_.size() &&
               !(static_cast<std::uint8_t>(buffer_[start]) == kSync1 &&
                 static_cast<std::uint8_t>(buffer_[start + 1]) == kSync2))
            ++start;
        if (start + 1 >= buffer_.size()) {
            // Keep a trailing SYNC1: its SYNC2 may come with the next read.
            const bool keepLast =
                start < buffer_.size() && static_cast<std::uint8_t>(buffer_[start]) == kSync1;
            pos_ = keepLast ? start : buffer_.size();
            return std::nullopt;
        }
        pos_ = start;

        // 2. Header.
        if (buffer_.size() - start < kHeaderSize)
            return std::nullopt;
        const std::uint8_t* h = bytes(buffer_, start);
        const std::size_t length = h[5] | (std::size_t{h[6]} << 8);
        if (crc8(h + 2, 5) != h[7] || length > kMaxPayload || !knownType(h[3])) {
            pos_ = start + 1;
            continue;
        }

        // 3. Payload and frame check.
        const std::size_t total = kHeaderSize + length + kTrailerSize;
        if (buffer_.size() - start < total) {
            pending_ = total;
            return std::nullopt;
        }
        h = bytes(buffer_, start);
        Frame frame;
        frame.address = h[2];
        frame.type = static_cast<FrameType>(h[3]);
        frame.seq = h[4];
        const std::uint16_t crc = static_cast<std::uint16_t>(h[total - 2] | (h[total - 1] << 8));
        if (crc16(h + 2, total - 4) != crc) {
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
