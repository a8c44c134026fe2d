#include "wire/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tervo::wire;
using namespace std::string_literals;

namespace {

std::vector<DecodeEvent> drain(Decoder& decoder) {
    std::vector<DecodeEvent> events;
    while (auto event = decoder.next())
        events.push_back(std::move(*event));
    return events;
}

std::vector<DecodeEvent> decodeAll(const std::string& bytes) {
    Decoder decoder;
    decoder.feed(bytes.data(), bytes.size());
    return drain(decoder);
}

std::string allByteValues() {
    std::string s;
    for (int i = 0; i < 256; ++i)
        s.push_back(static_cast<char>(i));
    return s;
}

Frame makeFrame(FrameType type, std::uint8_t seq, std::string payload, std::uint8_t address = 0) {
    Frame f;
    f.address = address;
    f.type = type;
    f.seq = seq;
    f.payload = std::move(payload);
    return f;
}

void expectFrame(const DecodeEvent& event, const Frame& want) {
    EXPECT_EQ(event.kind, DecodeEvent::Decoded);
    EXPECT_EQ(event.frame.address, want.address);
    EXPECT_EQ(event.frame.type, want.type);
    EXPECT_EQ(event.frame.seq, want.seq);
    EXPECT_EQ(event.frame.payload, want.payload);
}

} // namespace

TEST(Crc, KnownCheckValues) {
    const std::string check = "123456789";
    const auto* p = reinterpret_cast<const std::uint8_t*>(check.data());
    EXPECT_EQ(crc16(p, check.size()), 0x29B1);
    EXPECT_EQ(crc8(p, check.size()), 0xF4);
}

TEST(Frame, LayoutMatchesTheProtocolDocument) {
    const std::string bytes = encode(makeFrame(FrameType::Command, 7, "ab", 2));
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0xA5);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[1]), 0x5A);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[3], 'C');
    EXPECT_EQ(bytes[4], 7);
    EXPECT_EQ(bytes[5], 2);
    EXPECT_EQ(bytes[6], 0);
    EXPECT_EQ(bytes.substr(8, 2), "ab");
}

TEST(Frame, RoundTripWithAllByteValues) {
    // Payloads that hold the start mark itself must not confuse the decoder.
    std::string payload = allByteValues() + "\xA5\x5A\xA5\x5A" + allByteValues();
    const Frame want = makeFrame(FrameType::Response, 255, payload, 0xA5);
    const auto events = decodeAll(encode(want));
    ASSERT_EQ(events.size(), 1u);
    expectFrame(events[0], want);
}

TEST(Frame, EveryTypeRoundTrips) {
    for (FrameType type : {FrameType::Hello, FrameType::HelloAck, FrameType::Command,
                           FrameType::Response, FrameType::Busy, FrameType::Nak}) {
        const Frame want = makeFrame(type, 3, type == FrameType::Busy ? "" : "xyz");
        const auto events = decodeAll(encode(want));
        ASSERT_EQ(events.size(), 1u);
        expectFrame(events[0], want);
    }
}

TEST(Frame, NoiseBeforeAndBetweenFramesIsSkipped) {
    const Frame a = makeFrame(FrameType::Command, 1,
                              "gP\0"
                              "1"s);
    const Frame b = makeFrame(FrameType::Response, 1, "\0\0\0\0x"s);
    // Noise includes lone start bytes and a start mark followed by garbage.
    const std::string noise1 = "\x00\xFF\xA5\x13\x5A\xA5"s;
    const std::string noise2 = std::string("\xA5\x5A\x01\x02\x03\x04\x05\x06\x07", 9) + "junk\xA5";
    const auto events = decodeAll(noise1 + encode(a) + noise2 + encode(b));
    ASSERT_EQ(events.size(), 2u);
    expectFrame(events[0], a);
    expectFrame(events[1], b);
}

TEST(Frame, ResynchronisesAfterDamagedHeader) {
    const Frame a = makeFrame(FrameType::Command, 9, "first");
    const Frame b = makeFrame(FrameType::Command, 10, "second");
    std::string first = encode(a);
    first[5] = static_cast<char>(0xFF); // length byte hit: the header CRC catches it
    first[6] = static_cast<char>(0x3F);
    const auto events = decodeAll(first + encode(b));
    // No Damaged report: a bad header is noise, not a frame.
    ASSERT_EQ(events.size(), 1u);
    expectFrame(events[0], b);
}

TEST(Frame, DamagedPayloadIsReportedAndTheNextFrameStillDecodes) {
    const Frame a = makeFrame(FrameType::Command, 4, "payload", 2);
    const Frame b = makeFrame(FrameType::Command, 5, "next");
    std::string first = encode(a);
    first[9] ^= 0x01;
    const auto events = decodeAll(first + encode(b));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, DecodeEvent::Damaged);
    EXPECT_EQ(events[0].frame.type, FrameType::Command);
    EXPECT_EQ(events[0].frame.seq, 4);
    EXPECT_EQ(events[0].frame.address, 2);
    expectFrame(events[1], b);
}

TEST(Frame, LostPayloadByteIsReportedOnceTheNextFrameArrives) {
    // A byte dropped on the line: the receiver takes bytes of the next frame as
    // payload, the CRC fails, and it resynchronises on the next frame's start.
    const Frame a = makeFrame(FrameType::Command, 4, "payload");
    const Frame b = makeFrame(FrameType::Command, 5, "next frame, long enough");
    std::string first = encode(a);
    first.erase(10, 1);
    const auto events = decodeAll(first + encode(b));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, DecodeEvent::Damaged);
    expectFrame(events[1], b);
}

TEST(Frame, FrameSplitIntoSingleBytes) {
    const Frame want = makeFrame(FrameType::Response, 200, responsePayload(0, "1\tValue\tx"));
    const std::string bytes = "\xA5" + encode(want) + "\xA5";
    Decoder decoder;
    std::vector<DecodeEvent> events;
    for (char c : bytes) {
        decoder.feed(&c, 1);
        for (auto& e : drain(decoder))
            events.push_back(std::move(e));
    }
    ASSERT_EQ(events.size(), 1u);
    expectFrame(events[0], want);
}

TEST(Frame, MaxPayloadPassesAndOneMoreIsRefused) {
    std::string payload;
    for (std::size_t i = 0; i < kMaxPayload; ++i)
        payload.push_back(static_cast<char>(i * 7));
    const Frame want = makeFrame(FrameType::Response, 1, payload);
    auto events = decodeAll(encode(want));
    ASSERT_EQ(events.size(), 1u);
    expectFrame(events[0], want);

    events = decodeAll(encode(makeFrame(FrameType::Response, 1, payload + "x")));
    EXPECT_TRUE(events.empty());
}

TEST(Frame, ClearDropsAPartialFrame) {
    const Frame want = makeFrame(FrameType::HelloAck, 0, "\x01\x02\x03\x04");
    const std::string bytes = encode(want);
    Decoder decoder;
    decoder.feed(bytes.data(), 5);
    EXPECT_FALSE(decoder.next());
    decoder.clear();
    decoder.feed(bytes.data(), bytes.size());
    const auto events = drain(decoder);
    ASSERT_EQ(events.size(), 1u);
    expectFrame(events[0], want);
}

TEST(Frame, StalledFrameIsGivenUpAndTheSearchGoesOnInsideIt) {
    // A header that announces 100 bytes, then only a short whole frame: while
    // the long one waits for its rest, the short one counts as its payload.
    const Frame inner = makeFrame(FrameType::Response, 3, responsePayload(0, "ok"));
    const std::string header =
        encode(makeFrame(FrameType::Response, 3, std::string(100, 'x'), 2)).substr(0, kHeaderSize);
    const std::string bytes = "noise" + header + encode(inner);
    Decoder decoder;
    for (char c : bytes) { // in single bytes, so the consumed part is dropped on the way
        decoder.feed(&c, 1);
        EXPECT_TRUE(drain(decoder).empty());
    }
    const auto pending = decoder.pending();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->offset, 5u);
    EXPECT_EQ(pending->size, kHeaderSize + 100 + kTrailerSize);
    EXPECT_EQ(pending->address, 2);
    EXPECT_EQ(pending->type, FrameType::Response);
    EXPECT_EQ(pending->seq, 3);

    decoder.dropPending();
    const auto events = drain(decoder);
    ASSERT_EQ(events.size(), 1u);
    expectFrame(events[0], inner);
    EXPECT_FALSE(decoder.pending());
}

namespace {

// Hostile streams that each start mark, taken alone, would make the decoder
// check up to a full frame's worth of bytes again. Their cost must follow the
// bytes fed, not the start marks found among them.
struct HostileStream {
    const char* name;
    std::string bytes;
    std::size_t chunk; // fed in pieces of this size, 0 for all at once
};

void PrintTo(const HostileStream& stream, std::ostream* out) { *out << stream.name; }

std::string fullSizeHeaders(std::size_t count) {
    // Each header is whole and claims a full-size payload: the next headers
    // become that payload, and its frame check fails.
    const std::string header =
        encode(makeFrame(FrameType::Response, 7, std::string(kMaxPayload, 'x'))).substr(0, kHeaderSize);
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += header;
    return out;
}

std::string damagedFramesOfHeaders(std::size_t count) {
    // Full-size frames with a wrong check whose payloads are full of such headers.
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        std::string frame =
            encode(makeFrame(FrameType::Response, 1, fullSizeHeaders(kMaxPayload / kHeaderSize)));
        frame.back() ^= 0x5A;
        out += frame;
    }
    return out;
}

} // namespace

class FrameResync : public ::testing::TestWithParam<HostileStream> {};

TEST_P(FrameResync, ChecksEachByteOfTheStreamAboutOnce) {
    const HostileStream& stream = GetParam();
    Decoder decoder;
    std::size_t decoded = 0;
    const std::size_t chunk = stream.chunk == 0 ? stream.bytes.size() : stream.chunk;
    for (std::size_t at = 0; at < stream.bytes.size(); at += chunk) {
        decoder.feed(stream.bytes.data() + at, std::min(chunk, stream.bytes.size() - at));
        for (const auto& event : drain(decoder))
            decoded += event.kind == DecodeEvent::Decoded;
    }
    EXPECT_EQ(decoded, 0u);
    // Re-checking the claimed payload for every start mark would cost about
    // kMaxPayload / kHeaderSize (2050) times the bytes fed.
    EXPECT_LE(decoder.checkedBytes(), 2 * stream.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Frame, FrameResync,
    ::testing::Values(HostileStream{"HeadersAllAtOnce", fullSizeHeaders(64 * 1024), 0},
                      HostileStream{"HeadersInPieces", fullSizeHeaders(64 * 1024), 1000},
                      HostileStream{"HeadersInsideDamagedFrames", damagedFramesOfHeaders(16), 4096}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Payload, CommandRoundTrip) {
    std::string args;
    for (int i = 1; i < 256; ++i)
        args.push_back(static_cast<char>(i));
    const std::string payload = commandPayload("sP", args);
    std::string command, arguments;
    ASSERT_TRUE(parseCommandPayload(payload, command, arguments));
    EXPECT_EQ(command, "sP");
    EXPECT_EQ(arguments, args);

    ASSERT_TRUE(parseCommandPayload(commandPayload("gDT", ""), command, arguments));
    EXPECT_EQ(command, "gDT");
    EXPECT_EQ(arguments, "");

    EXPECT_FALSE(parseCommandPayload("no separator", command, arguments));
    EXPECT_FALSE(parseCommandPayload(std::string("a\0b\0c", 5), command, arguments));
}

TEST(Payload, ResponseRoundTrip) {
    for (std::int32_t code : {0, 1, 11, -3, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000)}) {
        std::int32_t got = 12345;
        std::string text;
        ASSERT_TRUE(parseResponsePayload(responsePayload(code, "a\tb"), got, text));
        EXPECT_EQ(got, code);
        EXPECT_EQ(text, "a\tb");
    }
    EXPECT_EQ(responsePayload(0x01020304, "").substr(0, 4), "\x04\x03\x02\x01");
    std::int32_t code;
    std::string text;
    EXPECT_FALSE(parseResponsePayload("abc", code, text));
}
