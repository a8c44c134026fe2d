// The frame decoder, which reads whatever a printer or a host sends:
//  - arbitrary bytes, fed in pieces whose sizes the input chooses, give the
//    same frames as a plain decoder that checks every candidate frame from
//    scratch (the decoder's own frame check works from running checksums);
//  - a frame made from the input, encoded and decoded, comes back unchanged,
//    whole or split, and with noise in front that holds no start mark.

#include "wire/frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace tervo::wire;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool knownType(std::uint8_t type) {
    return type == 'H' || type == 'h' || type == 'C' || type == 'R' || type == 'B' || type == 'N';
}

// The receiving rules of docs/wire-protocol.md, step by step, over all of
// the bytes at once.
std::vector<DecodeEvent> plainDecode(const std::string& s) {
    std::vector<DecodeEvent> events;
    const auto* b = reinterpret_cast<const std::uint8_t*>(s.data());
    std::size_t pos = 0;
    while (pos + 1 < s.size()) {
        if (b[pos] != kSync1 || b[pos + 1] != kSync2) {
            ++pos;
            continue;
        }
        if (s.size() - pos < kHeaderSize)
            break;
        const std::size_t length = b[pos + 5] | (std::size_t{b[pos + 6]} << 8);
        if (crc8(b + pos + 2, 5) != b[pos + 7] || length > kMaxPayload || !knownType(b[pos + 3])) {
            ++pos;
            continue;
        }
        const std::size_t total = kHeaderSize + length + kTrailerSize;
        if (s.size() - pos < total)
            break;
        Frame frame{b[pos + 2], static_cast<FrameType>(b[pos + 3]), b[pos + 4], {}};
        const std::uint16_t crc =
            static_cast<std::uint16_t>(b[pos + total - 2] | (b[pos + total - 1] << 8));
        if (crc16(b + pos + 2, total - 4) != crc) {
            events.push_back({DecodeEvent::Damaged, frame});
            ++pos;
            continue;
        }
        frame.payload.assign(s, pos + kHeaderSize, length);
        events.push_back({DecodeEvent::Decoded, frame});
        pos += total;
    }
    return events;
}

bool same(const DecodeEvent& a, const DecodeEvent& b) {
    return a.kind == b.kind && a.frame.address == b.frame.address && a.frame.type == b.frame.type &&
           a.frame.seq == b.frame.seq && a.frame.payload == b.frame.payload;
}

std::vector<DecodeEvent> decodeInPieces(const std::string& s, std::uint8_t pieceSeed) {
    Decoder decoder;
    std::vector<DecodeEvent> events;
    std::size_t at = 0;
    std::size_t piece = pieceSeed % 17 + 1;
    while (at < s.size()) {
        const std::size_t n = std::min(piece, s.size() - at);
        decoder.feed(s.data() + at, n);
        at += n;
        while (auto event = decoder.next())
            events.push_back(std::move(*event));
        piece = piece * 5 % 4099 + 1; // sizes from 1 byte to a few kB
    }
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    const auto expected = plainDecode(input);
    const auto got = decodeInPieces(input, size > 0 ? data[0] : 0);
    check(got.size() == expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        check(same(got[i], expected[i]));

    if (size >= 3) {
        constexpr FrameType kTypes[] = {FrameType::Hello,   FrameType::HelloAck,
                                        FrameType::Command, FrameType::Response,
                                        FrameType::Busy,    FrameType::Nak};
        Frame frame{data[0], kTypes[data[1] % 6], data[2],
                    input.substr(3, std::min<std::size_t>(size - 3, kMaxPayload))};
        std::string noise;
        for (std::size_t i = 0; i < size && noise.size() < 64; ++i)
            if (data[i] != kSync1)
                noise.push_back(static_cast<char>(data[i]));
        const std::string encoded = encode(frame);
        for (const std::string& bytes : {encoded, noise + encoded}) {
            const auto events = decodeInPieces(bytes, data[1]);
            check(events.size() == 1 && same(events[0], {DecodeEvent::Decoded, frame}));
        }
    }
    return 0;
}
