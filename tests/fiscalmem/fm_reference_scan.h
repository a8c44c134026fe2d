#pragma once
// The queries of the fiscal-memory buffer as plain scans of its bytes from the
// start, byte by byte, the way the buffer's format defines them. The indexed
// queries of FmRecordBuffer must give the same answers for any buffer. (The
// scan for header fields ends at the next table too, not only at the first
// record: an empty table has no header fields of the table after it.)

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace parvel::test {

class ReferenceScan {
public:
    explicit ReferenceScan(std::span<const unsigned char> bytes) : b_(bytes) {}

    const char* columnKey(std::string_view table, std::int64_t n) const {
        if (n == 0)
            return "NUM";
        const auto start = tableStart(table);
        if (!start || n < 0)
            return nullptr;
        std::int64_t count = 0;
        for (std::size_t i = *start; i < b_.size() && b_[i] != 0x1E && b_[i] != 0x1C; ++i)
            if (b_[i] == 0x1D && ++count == n)
                return text(i + 1);
        return nullptr;
    }

    std::int64_t recordCount(std::string_view table) const {
        const auto start = tableStart(table);
        std::int64_t count = 0;
        for (std::size_t i = start.value_or(b_.size()); i < b_.size() && b_[i] != 0x1C; ++i)
            count += b_[i] == 0x1E;
        return count;
    }

    const char* value(std::string_view table, std::int64_t r, std::int64_t f) const {
        const auto start = tableStart(table);
        if (!start || r < 1 || f < 1)
            return nullptr;
        std::size_t i = *start;
        for (std::int64_t records = 0; records < r; ++i) {
            if (i >= b_.size() || b_[i] == 0x1C)
                return nullptr;
            records += b_[i] == 0x1E;
        }
        std::int64_t count = 0;
        for (; i < b_.size() && b_[i] != 0x1E && b_[i] != 0x1C; ++i)
            if (b_[i] == 0x1F && ++count == f)
                return text(i + 1);
        return nullptr;
    }

private:
    // The byte after the 0x1C of the first table with this key.
    std::optional<std::size_t> tableStart(std::string_view key) const {
        for (std::size_t i = 0; i < b_.size(); ++i)
            if (b_[i] == 0x1C && key == text(i + 1))
                return i + 1;
        return std::nullopt;
    }
    const char* text(std::size_t at) const { return reinterpret_cast<const char*>(b_.data() + at); }

    std::span<const unsigned char> b_;
};

} // namespace parvel::test
