#pragma once
// The connection settings the link opens with at "+++". The runtime asks for
// them at every "+++"; the composition root (src/app) defines where they come
// from (the settings store), so that the runtime depends on no feature.

#include <cstdint>
#include <string>

namespace parvel {

struct LinkSettings {
    int connectionType = -1;      // 0 USB, 1 RS-232, 2 Ethernet; anything else: none
    int comPort = -1;             // USB and RS-232; -1: none
    int baudRate = -1;            // RS-232; -1: none
    std::uint8_t linkAddress = 0; // RS-232
    bool addressSet = false;      // Ethernet: an address was stored
    std::string networkAddress;   // Ethernet, CP1250
};

// Where the settings come from. The program's own source is the settings
// store (defined by the composition root); a program that knows its printer
// otherwise (the command line, a fleet child) hands in its own.
using LinkSettingsSource = LinkSettings (*)();
LinkSettings programLinkSettings();

// Replaces the source; nullptr goes back to programLinkSettings. Set before a
// job starts, never while one runs.
void setLinkSettingsSource(LinkSettingsSource source);

// The settings as they are now; read afresh for every "+++".
LinkSettings currentLinkSettings();

} // namespace parvel
