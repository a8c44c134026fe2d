#include "jobs/link_settings.h"

#include <mutex>

namespace parvel {

namespace {
std::mutex sourceMutex;
LinkSettingsSource source;
} // namespace

void setLinkSettingsSource(LinkSettingsSource replacement) {
    std::lock_guard lock(sourceMutex);
    source = std::move(replacement);
}

LinkSettings linkSettingsInUse() {
    LinkSettingsSource use;
    {
        std::lock_guard lock(sourceMutex);
        use = source;
    }
    return use ? use() : currentLinkSettings();
}

} // namespace parvel
