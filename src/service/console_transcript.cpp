/*
 * Keeps the transcript as a deque of lines capped at maxLines_, together with a count of lines per
 * length so the longest is found without a scan. Every line goes in through push and out through
 * popBack or popFront, which keep lengths_ in step. echo replaces the pending prompt, the last
 * line, with the echoed command.
 */
#include "service/console_transcript.h"

#include <algorithm>

namespace parvel {

ConsoleTranscript::ConsoleTranscript(std::size_t maxLines)
    : maxLines_(std::max<std::size_t>(maxLines, 1)) {
    prompt();
}

void ConsoleTranscript::echo(std::string_view command) {
    if (!lines_.empty())
        popBack();
    // For example, a 100-character command puts 75 characters after "> " on the first line and the
    // other 25 on a second line.
    const std::size_t first = std::min(command.size(), kLineWidth - kPrompt.size());
    push(std::string(kPrompt) + std::string(command.substr(0, first)));
    for (std::size_t at = first; at < command.size(); at += kLineWidth)
        push(std::string(command.substr(at, kLineWidth)));
}

void ConsoleTranscript::add(std::string_view text) {
    for (;;) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // An empty line, such as one between two line breaks, still adds one empty entry.
        push(std::string(line.substr(0, kLineWidth)));
        for (std::size_t at = kLineWidth; at < line.size(); at += kLineWidth)
            push(std::string(line.substr(at, kLineWidth)));
        // A line break at the very end starts no empty line.
        if (end == std::string_view::npos || end + 1 == text.size())
            break;
        text.remove_prefix(end + 1);
    }
}

void ConsoleTranscript::prompt() {
    push(std::string(kPrompt));
}

std::size_t ConsoleTranscript::longestLine() const {
    // Searches down from 77 for the largest length that has a line; returns 0 only if every line
    // is empty.
    for (std::size_t length = kLineWidth; length > 0; --length)
        if (lengths_[length] != 0)
            return length;
    return 0;
}

void ConsoleTranscript::push(std::string line) {
    // The index stays in range because every pushed line is at most kLineWidth: echo and add cut
    // to 77, and the prompt alone is 2.
    ++lengths_[line.size()];
    lines_.push_back(std::move(line));
    while (lines_.size() > maxLines_)
        popFront();
}

void ConsoleTranscript::popBack() {
    --lengths_[lines_.back().size()];
    lines_.pop_back();
}

void ConsoleTranscript::popFront() {
    --lengths_[lines_.front().size()];
    lines_.pop_front();
    ++dropped_;
}

} // namespace parvel
