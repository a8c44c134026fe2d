/*
 * Decides which printer the job runtime talks to and how long one command may take.
 * parsePrinterLine turns a printers-file line into a Connection. useConnection either lets the
 * runtime read Parvel.db or hands it a settings source built from the Connection, and
 * releaseConnection withdraws that source. setCommandLimit replaces the open calls in the
 * communication table so each new link gets the limit. The state lives in file-scope globals, so
 * these calls affect every link opened later in the process.
 */
#include "cli_link.h"

#include "cli_words.h"

#include "cp1250.h"
#include "jobs/comm_api.h"
#include "jobs/link_settings.h"
#include "store/settings_store.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace parvel::cli {

namespace {

// The code useConnection reports when Parvel.db exists but its settings cannot be read.
constexpr int kSettingsDamaged = 3057;

// The library's table with the opening calls wrapped: each new link gets the
// command limit.
unsigned gLimitMs = 0;
CommApi gLimitedApi;

// A null link passes through untouched, so a failed open stays a failure.
TervoLink* limited(TervoLink* link) {
    if (link != nullptr)
        tervo_set_command_limit(link, gLimitMs);
    return link;
}
TervoLink* openUsbLimited(int port) {
    return limited(tervo_open_usb(port));
}
TervoLink* openRs232Limited(int port, int baud, unsigned char address) {
    return limited(tervo_open_rs232(port, baud, address));
}
TervoLink* openEthernetLimited(const char* address) {
    return limited(tervo_open_ethernet(address));
}

// The printer of the command line, as the link opens it at every "+++".
LinkSettings gGiven;
// The settings source is a plain function, which is why the given printer is kept in the global
// gGiven that useConnection fills.
LinkSettings givenPrinter() {
    return gGiven;
}

} // namespace

void setCommandLimit(unsigned seconds) {
    gLimitMs = seconds * 1000u;
    // The current table is copied first, so every entry except the three open calls stays as it
    // was; the global outlives the pointer given to setCommApi.
    gLimitedApi = commApi();
    gLimitedApi.openUsb = openUsbLimited;
    gLimitedApi.openRs232 = openRs232Limited;
    gLimitedApi.openEthernet = openEthernetLimited;
    setCommApi(&gLimitedApi);
}

std::string Connection::label() const {
    switch (kind) {
    case Kind::Ethernet:
        return address;
    case Kind::Usb:
        return "usb" + std::to_string(port);
    case Kind::Rs232:
        return "rs232-" + std::to_string(port);
    case Kind::FromSettings:
        break;
    }
    // FromSettings falls out of the switch and is labelled "Parvel.db".
    return "Parvel.db";
}

std::vector<std::string> Connection::arguments() const {
    switch (kind) {
    case Kind::Ethernet:
        return {"--ethernet", address};
    case Kind::Usb:
        return {"--usb", std::to_string(port)};
    case Kind::Rs232:
        return {"--rs232", std::to_string(port),       "--baud", std::to_string(baud),
                "--addr",  std::to_string(linkAddress)};
    case Kind::FromSettings:
        break;
    }
    // FromSettings gives no options, so the child falls back to Parvel.db in its own working
    // folder.
    return {};
}

ParsedLine parsePrinterLine(const std::string& line) {
    ParsedLine parsed;
    // Everything from the first '#' on is dropped and the rest is split on whitespace; a line with
    // no words gives neither a connection nor a problem.
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.empty())
        return parsed;
    Connection c;
    const std::string& kind = words[0];
    if (kind == "ethernet" && words.size() == 2) {
        c.kind = Connection::Kind::Ethernet;
        // The Ethernet address is taken as written, without any check here.
        c.address = words[1];
    } else if (kind == "usb" && words.size() == 2) {
        c.kind = Connection::Kind::Usb;
        const auto port = wholeNumber(words[1], 1, 255);
        if (!port) {
            parsed.problem = "bad COM port '" + words[1] + "' (1-255)";
            return parsed;
        }
        c.port = *port;
    } else if (kind == "rs232" && words.size() >= 2 && words.size() <= 4) {
        c.kind = Connection::Kind::Rs232;
        const auto port = wholeNumber(words[1], 1, 255);
        // Missing fields take defaults: for example, "rs232 3 9600" gives port 3, baud 9600 and
        // address 2.
        const auto baud = words.size() > 2 ? wholeNumber(words[2], 9600, 115200) : 115200;
        const auto address = words.size() > 3 ? wholeNumber(words[3], 2, 250) : 2;
        if (!port || !baud || !address) {
            parsed.problem = "expected rs232 N [BAUD [ADDR]] (COM 1-255, 9600-115200 bit/s, "
                             "link address 2-250)";
            return parsed;
        }
        c.port = *port;
        c.baud = *baud;
        c.linkAddress = *address;
    } else {
        // A known kind with the wrong word count also lands here; for example, "usb" alone.
        parsed.problem = "expected 'ethernet HOST[:PORT]', 'usb N' or 'rs232 N [BAUD [ADDR]]'";
        return parsed;
    }
    parsed.connection = c;
    return parsed;
}

bool useConnection(const Connection& connection, int& code, std::string& problem) {
    if (connection.kind == Connection::Kind::FromSettings) {
        // As the window: Parvel.db of the working folder, read through the
        // settings store, which the composition root hands to the link.
        settings::setStoreFolder(std::filesystem::current_path());
        settings::load();
        if (!settings::unreadableReason().empty()) {
            code = kSettingsDamaged;
            problem = "Parvel.db: " + cp1250ToUtf8(settings::unreadableReason());
            return false;
        }
        // With no source set, the runtime uses the settings the store just loaded.
        setLinkSettingsSource(nullptr);
        return true;
    }
    LinkSettings& link = gGiven;
    // The reset keeps fields of an earlier connection from carrying over into this one.
    link = LinkSettings{};
    switch (connection.kind) {
    case Connection::Kind::Ethernet:
        link.connectionType = 2;
        link.addressSet = true;
        // The address is converted to CP1250 for the link settings.
        link.networkAddress = utf8ToCp1250(connection.address);
        break;
    case Connection::Kind::Usb:
        link.connectionType = 0;
        link.comPort = connection.port;
        break;
    case Connection::Kind::Rs232:
        link.connectionType = 1;
        link.comPort = connection.port;
        link.baudRate = connection.baud;
        link.linkAddress = static_cast<std::uint8_t>(connection.linkAddress);
        break;
    case Connection::Kind::FromSettings:
        break;
    }
    setLinkSettingsSource(givenPrinter);
    return true;
}

void releaseConnection() {
    // Clearing the source returns the runtime to the stored settings, the same state the
    // FromSettings path sets up.
    setLinkSettingsSource(nullptr);
}

} // namespace parvel::cli
