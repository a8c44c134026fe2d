/*
 * Maps a printer result code to its Slovak UTF-8 text through one switch: success gives an empty
 * text, each known code its own sentence, and any other number, negative ones included, falls to
 * the general text of the default case.
 */
#include "printer_errors.h"

namespace tervo::sim {

const char* printerErrorText(int code) {
    switch (code) {
    case kOk:
        return "";
    case kUnknownCommand:
        return "Neznámy príkaz";
    case kBadArgument:
        return "Chybný parameter príkazu";
    case kWrongState:
        return "Príkaz nie je povolený v aktuálnom stave tlačiarne";
    case kReadOnlyParameter:
        return "Parameter je len na čítanie";
    case kUnknownParameter:
        return "Neznámy parameter";
    case kDayOpen:
        return "Príkaz nie je povolený počas otvoreného dňa";
    case kFiscalized:
        return "Príkaz nie je povolený po fiskalizácii";
    case kNoPaper:
        return "Chýba papier alebo je otvorený kryt";
    case kMemoryFull:
        return "Pamäť je plná";
    case kStorageFailure:
        return "Chyba zápisu do pamäte tlačiarne";
    case kCancelled:
        return "Operácia bola zrušená";
    case kNotFound:
        return "Požadovaný záznam neexistuje";
    // Codes outside the enum still get a non-empty text, so a caller never receives an empty
    // message for a failure.
    default:
        return "Chyba tlačiarne";
    }
}

} // namespace tervo::sim
