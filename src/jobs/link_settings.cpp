/*
 * Settings come from the installed source, or from programLinkSettings when none is set.
 */
#include "jobs/link_settings.h"

#include <atomic>

namespace parvel {

namespace {
std::atomic<LinkSettingsSource> source{nullptr};
} // namespace

void setLinkSettingsSource(LinkSettingsSource next) { source.store(next); }

LinkSettings currentLinkSettings() {
    const LinkSettingsSource chosen = source.load();
    return chosen != nullptr ? chosen() : programLinkSettings();
}

} // namespace parvel
