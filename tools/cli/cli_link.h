#pragma once
// Which printer the jobs talk to: given on the command line (--ethernet,
// --usb, --rs232) or a line of a fleet's printers file, or, without either,
// the connection settings of Parvel.db in the working folder as the window
// uses them.

#include <optional>
#include <string>
#include <vector>

namespace parvel::cli {

struct Connection {
    enum class Kind { FromSettings, Ethernet, Usb, Rs232 };
    Kind kind = Kind::FromSettings;
    std::string address; // Ethernet: host or host:port (UTF-8)
    int port = 0;        // Usb, Rs232: COM port number
    int baud = 115200;   // Rs232
    int linkAddress = 2; // Rs232

    // How the printer is named where it has no serial number: the address.
    std::string label() const;
    // The options that give this printer to parvel-cli.
    std::vector<std::string> arguments() const;
};

// A printers-file line: "ethernet HOST[:PORT]", "usb N", "rs232 N [BAUD [ADDR]]".
// Empty lines and "#" comments give nothing; a bad line gives the reason.
struct ParsedLine {
    std::optional<Connection> connection;
    std::string problem; // UTF-8; empty when the line is fine or empty
};
ParsedLine parsePrinterLine(const std::string& line);

// Makes the job runtime open `connection`. For FromSettings, Parvel.db of the
// working folder is read; false with the reason (UTF-8) and the code when it
// exists but cannot be read (3057), as the window refuses to start then.
bool useConnection(const Connection& connection, int& code, std::string& problem);
// Every link the jobs open gets `seconds` as the most one command may take
// (the library's default otherwise), as parvel-send's --limit.
void setCommandLimit(unsigned seconds);

// Forgets what useConnection handed to the runtime.
void releaseConnection();

} // namespace parvel::cli
