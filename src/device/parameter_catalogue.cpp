/*
 * Lists the printer's numbered device parameters as text numbers with names, and looks a name up
 * from an integer number. parameterName scans the whole table in order and converts each entry's
 * number with atoi before comparing.
 */
#include "device/parameter_catalogue.h"

#include <cstdlib>

namespace parvel {

// Numbers are stored as text so each one can be sent unchanged as the argument of "gP". The table
// has exactly 49 entries: 1–24, 26–37, 41–44, 46–50, 61–62 and 71–72, which matches
// kParameterCount. Adding or removing an entry means changing that constant too.
const std::array<DeviceParameter, kParameterCount> kParameterCatalogue = {{
    {"1", "PrinterState"},
    {"2", "FiscalState"},
    {"3", "DayOpened"},
    {"4", "TrainingModeActive"},
    {"5", "FiscalReceiptType"},
    {"6", "VatIncluded"},
    {"7", "ManufacturerName"},
    {"8", "ProtocolVersion"},
    {"9", "FirmwareVersion"},
    {"10", "ProductModelDescription"},
    {"11", "SerialNumber"},
    {"12", "CoverOpen"},
    {"13", "RecEmpty"},
    {"14", "RecNearEnd"},
    {"15", "FontALineLength"},
    {"16", "FontBLineLength"},
    {"17", "ErrorString"},
    {"18", "NumHeaderLines"},
    {"19", "NumTrailerLines"},
    {"20", "NumVatRates"},
    {"21", "ChangeDue"},
    {"22", "FormatProfile"},
    {"23", "CurrSymbol"},
    {"24", "CurrSymbolPosition"},
    {"26", "RemainingFiscalMemory"},
    {"27", "ErrorExtension"},
    {"28", "HeaderBitmap"},
    {"29", "TrailerBitmap"},
    {"30", "BitmapMemoryFreeSpace"},
    {"31", "BitmapMemorySize"},
    {"32", "BitmapWidth"},
    {"33", "PrinterVariant"},
    {"34", "VatSummaryPrinting"},
    {"35", "PaymentsRegistration"},
    {"36", "NumPayments"},
    {"37", "ChangeType"},
    {"41", "BJCleared"},
    {"42", "BJRead"},
    {"43", "TJCleared"},
    {"44", "TJRead"},
    {"46", "BJFreeSpace"},
    {"47", "BJSize"},
    {"48", "TJFreeSpace"},
    {"49", "TJSize"},
    {"50", "MediumCoverOpened"},
    {"61", "DisplayColumns"},
    {"62", "DisplayRows"},
    {"71", "AutomaticDrawerOpening"},
    {"72", "DrawerOpened"},
}};

// Works by linear search over all 49 entries and returns the first one whose number matches. For
// example, 34 yields "VatSummaryPrinting", while 25 or 0 find nothing.
const char* parameterName(int number) {
    for (const DeviceParameter& parameter : kParameterCatalogue)
        if (std::atoi(parameter.number) == number)
            return parameter.name;
    // Reached for every number missing from the table, including zero and negative numbers.
    return nullptr;
}

} // namespace parvel
