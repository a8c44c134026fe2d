#include "jobs/messages.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace parvel {
namespace {

std::mutex presenterMutex;
MessagePresenter presenter;

// Without a user interface (tools, tests that install nothing) a message
// still reaches a person: on stderr, answered with the first button.
int presentOnStderr(WindowHandle, const std::string& title, const std::string& text,
                    unsigned style) {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    return (style & 0x0F) == kMbYesNo ? kIdYes : kIdOk;
}

} // namespace

int ShowMessage(WindowHandle owner, const char* caption, const char* text, int code,
                unsigned style) {
    char title[1024];
    if (code != 0)
        std::snprintf(title, sizeof title, "%s %d", caption != nullptr ? caption : "", code);
    else
        std::snprintf(title, sizeof title, "%s", caption != nullptr ? caption : "");

    MessagePresenter show;
    {
        std::lock_guard lock(presenterMutex);
        show = presenter;
    }
    const std::string body = text != nullptr ? text : "";
    if (!show)
        return presentOnStderr(owner, title, body, style);
    return show(owner, title, body, style);
}

MessagePresenter setMessagePresenter(MessagePresenter replacement) {
    std::lock_guard lock(presenterMutex);
    return std::exchange(presenter, std::move(replacement));
}

} // namespace parvel
