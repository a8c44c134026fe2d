#pragma once
// The frame codec of the Tervo wire protocol (docs/wire-protocol.md), shared by
// the library and the virtual printer. No I/O here: bytes in, frames out.

#include "wire/limits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tervo::wire {

enum class FrameType : std::uint8_t {
    Hello = 'H',
    HelloAck = 'h',
    Command = 'C',
    Response = 'R',
    Busy = 'B',
    Nak = 'N'
};

struct Frame {
    std::uint8_t address = 0;
    FrameType type = FrameType::Command;
    std::uint8_t seq = 0;
    std::string payload;
};

constexpr std::uint8_t kSync1 = 0xA5;
constexpr std::uint8_t kSync2 = 0x5A;
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 2;

// The whole frame: header, payload, CRC. A payload above kMaxPayload is the
// caller's fault; it is encoded anyway and the receiver will drop it.
std::string encode(const Frame& frame);

struct DecodeEvent {
    // Damaged: a frame whose header was sound but whose payload CRC failed;
    // frame.address/type/seq come from its header, the payload is empty.
    enum Kind { Decoded, Damaged } kind;
    Frame frame;
};

// The header of a frame that has begun to arrive and passed its check.
struct PendingFrame {
    std::uint64_t offset = 0; // where its start mark is in the stream (bytes fed before it)
    std::size_t size = 0;     // the whole frame, header to CRC
    std::uint8_t address = 0;
    FrameType type = FrameType::Command;
    std::uint8_t seq = 0;
};

// Byte-stream state machine: feed whatever arrived, then take events with
// next() until it returns nothing. Noise is skipped, a bad header makes it
// resynchronise on the byte after the start mark.
//
// Its cost is linear in the bytes fed, whatever they are: the frame check of
// a candidate frame is worked out from running checksums of the stream, so
// the bytes of a damaged frame are not checked again for every start mark
// found among them.
class Decoder {
public:
    void feed(const char* data, std::size_t size);
    std::optional<DecodeEvent> next();
    void clear();
    // After next() returned nothing: the frame whose header has arrived but
    // whose rest has not, if any.
    std::optional<PendingFrame> pending() const;
    // Gives up the pending frame (its sender stalled): its start mark counts
    // as noise and the search goes on from the byte after it.
    void dropPending();
    // Bytes run through the frame check so far: what keeps the decoder's cost
    // linear is that this grows with the bytes fed, not with the start marks
    // found among them.
    std::uint64_t checkedBytes() const { return checked_; }

private:
    std::uint16_t frameCrc(std::size_t from, std::size_t to);
    void compact();

    std::string buffer_;
    // crcAt_[i]: the CRC-16 register after buffer_[0..i), from an arbitrary
    // start, for as far as a long frame check has needed it.
    std::vector<std::uint16_t> crcAt_{0};
    std::size_t pos_ = 0;       // bytes before pos_ are consumed
    std::uint64_t dropped_ = 0; // bytes removed from the front of buffer_
    std::size_t pending_ = 0;
    std::uint64_t checked_ = 0;
};

// COMMAND payload: name, NUL, arguments.
std::string commandPayload(std::string_view command, std::string_view arguments);
bool parseCommandPayload(std::string_view payload, std::string& command, std::string& arguments);

// RESPONSE payload: int32 little-endian result code, then the text.
std::string responsePayload(std::int32_t code, std::string_view text);
bool parseResponsePayload(std::string_view payload, std::int32_t& code, std::string& text);

// CRC-8, poly 0x07, init 0x00 (header check).
std::uint8_t crc8(const std::uint8_t* data, std::size_t size);
// CRC-16/CCITT-FALSE, poly 0x1021, init 0xFFFF (frame check).
std::uint16_t crc16(const std::uint8_t* data, std::size_t size);

} // namespace tervo::wire
