#pragma once
// SHA-1 (FIPS 180-1) whose running state is plain bytes, so that the printer
// can keep it in its memory between commands: a journal's digest grows with
// each line and is never computed again from the first line.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tervo::sim {

class RunningSha1 {
public:
    RunningSha1();

    void update(std::string_view bytes);
    // The digest of everything added so far; the state goes on unchanged.
    std::array<std::uint8_t, 20> digest() const;
    // The digest as 40 upper-case hexadecimal digits.
    std::string hex() const;

    // The state as bytes for the printer's memory, and back (nothing for
    // bytes that are no saved state).
    std::string save() const;
    static std::optional<RunningSha1> load(std::string_view bytes);

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 5> h_;
    std::uint64_t length_ = 0; // bytes added
    std::array<std::uint8_t, 64> pending_{};
};

} // namespace tervo::sim
