/*
 * Holds a fixed UTF-8 table of Slovak messages for success, the library's negative codes and
 * printer codes 1 to 12, and converts it to CP1250 once, on the first errorText call. Later
 * lookups return views into that converted map, which lives until the program ends.
 */
#include "error_texts.h"

#include <tervocomm.h>

#include <cp1250.h>

#include <map>
#include <string>

namespace tervo {

namespace {

// Printer codes: the common ones, as docs/wire-protocol.md lists them.
const std::map<int, const char*> kUtf8Texts = {
    {TERVO_OK, "Bez chyby"},
    {TERVO_E_NOT_OPEN, "Spojenie s tlačiarňou nie je otvorené"},
    {TERVO_E_TIMEOUT, "Tlačiareň neodpovedala v stanovenom čase"},
    {TERVO_E_LINK_LOST, "Spojenie s tlačiarňou sa prerušilo"},
    {TERVO_E_CHECKSUM, "Chyba kontrolného súčtu pri komunikácii s tlačiarňou"},
    {TERVO_E_PORT_OPEN, "Sériový port neexistuje alebo ho nie je možné otvoriť"},
    {TERVO_E_PORT_BUSY, "Sériový port používa iný program"},
    {TERVO_E_HOST_NOT_FOUND, "Adresu tlačiarne nie je možné nájsť"},
    {TERVO_E_CONN_REFUSED, "Tlačiareň na zadanej adrese odmietla spojenie"},
    {TERVO_E_ABORTED, "Komunikácia bola prerušená užívateľom"},
    {TERVO_E_BUFFER_TOO_SMALL, "Odpoveď tlačiarne sa nezmestí do vyrovnávacej pamäte"},
    {TERVO_E_BAD_ARGUMENT, "Chybný argument (adresa, číslo portu alebo príkaz)"},
    {TERVO_E_NO_RESPONSE, "Nie je k dispozícii žiadna odpoveď tlačiarne"},
    {TERVO_E_PROTOCOL, "Tlačiareň poslala odpoveď, ktorej knižnica nerozumie"},
    {TERVO_E_TOO_LONG, "Príkaz s argumentmi je príliš dlhý"},
    {TERVO_E_PERMISSION, "Na otvorenie sériového portu nemáte oprávnenie"},
    {TERVO_E_CONNECT_TIMEOUT, "Tlačiareň na zadanej adrese neprijala spojenie v stanovenom čase"},
    {TERVO_E_INTERNAL, "Vnútorná chyba komunikačnej knižnice"},
    {TERVO_E_UNREACHABLE, "Sieť alebo tlačiareň na zadanej adrese nie je dosiahnuteľná"},
    {1, "Neznámy príkaz"},
    {2, "Chybný parameter príkazu"},
    {3, "Príkaz nie je povolený v aktuálnom stave tlačiarne"},
    {4, "Parameter je len na čítanie"},
    {5, "Neznámy parameter"},
    {6, "Príkaz nie je povolený počas otvoreného dňa"},
    {7, "Príkaz nie je povolený po fiskalizácii"},
    {8, "Chýba papier alebo je otvorený kryt"},
    {9, "Pamäť je plná"},
    {10, "Chyba zápisu do pamäte tlačiarne"},
    {11, "Operácia bola zrušená"},
    {12, "Požadovaný záznam neexistuje"},
};

std::map<int, std::string> convertAll() {
    std::map<int, std::string> texts;
    // Keys carry over unchanged and only the texts are converted, so the converted map has the
    // same codes as the table.
    for (const auto& [code, utf8] : kUtf8Texts)
        texts.emplace(code, parvel::utf8ToCp1250(utf8));
    return texts;
}

} // namespace

std::string_view errorText(int code) {
    // Built on the first call; C++ initializes a function-local static once even when threads call
    // at the same time, and later calls only search the map.
    static const std::map<int, std::string> texts = convertAll();
    const auto it = texts.find(code);
    // A code missing from the table, such as -1 or 13, gives an empty view rather than a generic
    // text; a found text's view points into the static map and stays valid.
    return it == texts.end() ? std::string_view{} : std::string_view{it->second};
}

} // namespace tervo
