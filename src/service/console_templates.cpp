/*
 * Holds the fixed console templates, with titles and example lines in UTF-8, and builds the text
 * shown for "help". The page lists the titles in this order and fills its examples from a
 * template's lines, so a template's index here is the index of its combo entry. The help lines are
 * converted to CP1250 to match the transcript. One line is appended per entry of the escape table,
 * so an entry added to that table appears in the help too.
 */
#include "service/console_templates.h"

#include "cp1250.h"
#include "service/console_syntax.h"

#include <cstdio>
#include <string_view>

namespace parvel {
namespace {

// Every line has TAB-separated fields with REQ second, the form parseConsoleLine accepts.
const std::vector<ConsoleTemplate> kTemplates = {
    {"Pripojiť pokladnicu", {"CONNECT\tREQ"}},
    {"Otvorenie registračnej transakcie", {"bFR\tREQ\t1\t"}},
    {"Nefiškálny textový riadok", {"pRM\tREQ\t1\tText"}},
    {"Zľava", {"pRIA\tREQ\t1\tHodnotová zľ.\t1\t1\t\t"}},
    {"Storno nákupu", {"pRV\tREQ\tStorno"}},
    {"Storno položky", {"pRIV\tREQ\tPoložka\t0.01\t1\t1\t0.01\tkg\t\t"}},
    {"Predaj položky", {"pRI\tREQ\tPoložka\t0.01\t1\t1\t0.01\t\t\t"}},
    {"Vytlačenie medzisúčtu", {"pRS\tREQ\t0.01\t"}},
    {"Zaplatenie nákupu", {"pRT\tREQ\t0.01\t0.01\tHotovosť\t\t"}},
    {"Ukončenie transakcie", {"eFR\tREQ\t1"}},
    {"Odpojiť pokladnicu", {"DISCONNECT\tREQ"}},
    {"Predaj položky za 0,01€",
     {"CONNECT\tREQ", "bFR\tREQ\t1\t", "pRI\tREQ\tTest\t0.01\t1\t2\t0.01\tks\t\t",
      "pRT\tREQ\t0.01\t0.01\tHotovosť\t\t", "eFR\tREQ\t1", "DISCONNECT\tREQ"}},
    {"Evidencia platieb - zapnutie", {"CONNECT\tREQ", "sP\tREQ\t35\t1", "DISCONNECT\tREQ"}},
    {"Evidencia platieb - vypnutie", {"CONNECT\tREQ", "sP\tREQ\t35\t0", "DISCONNECT\tREQ"}},
    {"Zistenie, čí je evidencia platby zapnutá(1) alebo vypnutá(0)",
     {"CONNECT\tREQ", "gP\tREQ\t35", "DISCONNECT\tREQ"}},
    {"Zaúčtovanie testovacej účtenky za 0,01€ (platby zapnuté)",
     {"CONNECT\tREQ", "bFR\tREQ\t1\t", "pRI\tREQ\tTest\t0.01\t1\t1\t0.01\tkg\t\t",
      "pRT\tREQ\t0.01\t0.01\t1\t\t", "eFR\tREQ\t1", "DISCONNECT\tREQ"}},
    {"Zaúčtovanie testovacej účtenky za 0,01€ (platby vypnuté)",
     {"CONNECT\tREQ", "bFR\tREQ\t1\t", "pRI\tREQ\tTest\t0.01\t1\t1\t0.01\tkg\t\t",
      "pRT\tREQ\t0.01\t0.01\tHotovosť\t\t", "eFR\tREQ\t1", "DISCONNECT\tREQ"}},
    {"Vrátenie položky za 0,01€ (účtenka vrátenia)",
     {"CONNECT\tREQ", "bFR\tREQ\t2\t", "pRI\tREQ\tTest\t0.01\t1\t2\t0.01\tks\t\t",
      "pRT\tREQ\t-0.01\t0\tHotovosť\t\t", "eFR\tREQ\t1", "DISCONNECT\tREQ"}},
    {"Úhrada faktúry za 0,01€",
     {"CONNECT\tREQ", "bFR\tREQ\t5\t", "pRI\tREQ\tFaktúra: 123456789\t0.01\t1\t1\t0.01\t\t\t",
      "pRT\tREQ\t0.01\t0.01\tHotovosť\t\t", "eFR\tREQ\t1", "DISCONNECT\tREQ"}},
    {"Vrátenie faktúry za 0,01€",
     {"CONNECT\tREQ", "bFR\tREQ\t5\t", "pRIR\tREQ\tFaktúra: 123456789\t0.01\t1\t1\t0.01\t\t\t",
      "pRT\tREQ\t-0.01\t0\tHotovosť\t\t", "eFR\tREQ\t1", "DISCONNECT\tREQ"}},
    {"Reset tlačiarne", {"CONNECT\tREQ", "rP\tREQ", "DISCONNECT\tREQ"}},
};

} // namespace

// A view over a static vector, valid for the whole program.
std::span<const ConsoleTemplate> consoleTemplates() {
    return kTemplates;
}

std::vector<std::string> consoleHelpLines() {
    std::vector<std::string> lines = {
        utf8ToCp1250(" pri dvojkliku na príkaz sa príkaz odošle"),
        utf8ToCp1250(" pri oznaceni príkazu sa príkaz pripravý na odoslanie"),
        utf8ToCp1250(" Dôležité: Pri platbe je potrebné brať do úvahy aj režim platieb!"),
    };
    for (const ConsoleEscape& escape : consoleEscapes()) {
        // The description ends with a line break, which a transcript line
        // cannot show.
        std::string_view description = escape.description;
        while (!description.empty() && (description.back() == '\n' || description.back() == '\r'))
            description.remove_suffix(1);
        // snprintf cuts a longer result to the 128-byte buffer instead of overflowing it.
        char line[128];
        // For the HT entry, this gives "    <HT> = 0x09 ( Horizontal tab ) ".
        std::snprintf(line, sizeof line, "    <%s> = 0x%02X ( %.*s ) ", escape.name, escape.code,
                      static_cast<int>(description.size()), description.data());
        lines.emplace_back(line);
    }
    return lines;
}

} // namespace parvel
