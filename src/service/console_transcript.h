#pragma once
// The console's transcript: lines of at most 77 characters (CP1250), the
// pending prompt "> " always last. It keeps the newest lines up to a cap and
// knows its longest line without looking at every line again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace parvel {

class ConsoleTranscript {
public:
    static constexpr std::size_t kLineWidth = 77;
    static constexpr std::string_view kPrompt = "> ";
    static constexpr std::size_t kDefaultMaxLines = 5000;

    // Starts with the pending prompt.
    explicit ConsoleTranscript(std::size_t maxLines = kDefaultMaxLines);

    // Puts `command` in place of the pending prompt, after "> ": 75 of its
    // characters on the first line, 77 on each further one.
    void echo(std::string_view command);
    // Adds `text` cut into lines of 77; a line break in it starts a new line.
    void add(std::string_view text);
    // Adds a new pending prompt.
    void prompt();

    const std::deque<std::string>& lines() const { return lines_; }
    std::size_t longestLine() const;
    // Lines dropped from the front since the start, to keep within the cap.
    std::uint64_t dropped() const { return dropped_; }

private:
    void push(std::string line);
    void popBack();
    void popFront();

    std::size_t maxLines_;
    std::deque<std::string> lines_;
    // How many lines have each length (all are at most kLineWidth).
    std::array<std::size_t, kLineWidth + 1> lengths_{};
    std::uint64_t dropped_ = 0;
};

} // namespace parvel
