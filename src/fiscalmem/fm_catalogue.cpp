/*
 * Holds the fixed catalogue of the ten fiscal-memory tables and answers lookups against it by
 * table position or by field key. Each table's fields sit in their own constexpr array, and
 * kFmTables ties each array to a table key and title. The list ends in a null entry, which
 * fmTableCount counts up to. Every position lookup goes through fmTableAt, so a position outside
 * the list yields nullptr, "" or 0. Labels and titles are stored as UTF-8 and handed out through
 * cpText.
 */
#include "fiscalmem/fm_catalogue.h"

#include "cp1250.h"

#include <cstring>

namespace parvel {
namespace {

// Each entry holds a key, a UTF-8 label and a width in pixels. An array's length becomes its span
// size in kFmTables, so a row added here adds a viewer column and its width with no other change.
constexpr FmFieldInfo kPrinterId[] = {
    {"FM_PRN_ID_DATE", "Dátum", 65},
    {"FM_PRN_ID_TIME", "Čas", 45},
    {"FM_PRN_ID", "DKP", 150},
};

constexpr FmFieldInfo kHeader[] = {
    {"FM_HDR_DATE", "Dátum", 65},
    {"FM_HDR_TIME", "Čas", 45},
    {"FM_HDR_FISLOGO", "Fiškálne logo", 110},
    {"FM_HDR_CURR1", "Hlavná mena", 75},
    {"FM_HDR_CURR2", "Vedľajšia mena", 90},
    {"FM_HDR_FM_VER", "Verzia FM", 65},
    {"FM_HDR_SER_NUM", "Sériové číslo", 80},
    {"FM_HDR_LINE1", "1. riadok hlavičky", 350},
    {"FM_HDR_LINE2", "2. riadok hlavičky", 350},
    {"FM_HDR_LINE3", "3. riadok hlavičky", 350},
    {"FM_HDR_LINE4", "4. riadok hlavičky", 350},
    {"FM_HDR_LINE5", "5. riadok hlavičky", 350},
    {"FM_HDR_LINE6", "6. riadok hlavičky", 350},
    {"FM_HDR_LINE7", "7. riadok hlavičky", 350},
    {"FM_HDR_LINE8", "8. riadok hlavičky", 350},
    {"FM_HDR_LINE9", "9. riadok hlavičky", 350},
    {"FM_HDR_TPN", "DIČ / IČ DPH", 150},
};

constexpr FmFieldInfo kReset[] = {
    {"FM_MR_DATE", "Dátum", 65},
    {"FM_MR_TIME", "Čas", 45},
    {"FM_MR_ZRPT", "Číslo nasl.uzávierky", 120},
};

constexpr FmFieldInfo kVat[] = {
    {"FM_VAT_DATE", "Dátum", 65},
    {"FM_VAT_TIME", "Čas", 45},
    {"FM_VAT_ZRPT", "Číslo nasl.uzávierky", 120},
    {"FM_VAT_RATE1", "Sadzba pre 1. daň.skupinu", 150},
    {"FM_VAT_RATE2", "Sadzba pre 2. daň.skupinu", 150},
    {"FM_VAT_RATE3", "Sadzba pre 3. daň.skupinu", 150},
    {"FM_VAT_RATE4", "Sadzba pre 4. daň.skupinu", 150},
    {"FM_VAT_RATE5", "Sadzba pre 5. daň.skupinu", 150},
    {"FM_VAT_RATE6", "Sadzba pre 6. daň.skupinu", 150},
    {"FM_VAT_RATE7", "Sadzba pre 7. daň.skupinu", 150},
    {"FM_VAT_FLAG1", "Príznak pre 1. daň.skupinu", 150},
    {"FM_VAT_FLAG2", "Príznak pre 2. daň.skupinu", 150},
    {"FM_VAT_FLAG3", "Príznak pre 3. daň.skupinu", 150},
    {"FM_VAT_FLAG4", "Príznak pre 4. daň.skupinu", 150},
    {"FM_VAT_FLAG5", "Príznak pre 5. daň.skupinu", 150},
    {"FM_VAT_FLAG6", "Príznak pre 6. daň.skupinu", 150},
    {"FM_VAT_FLAG7", "Príznak pre 7. daň.skupinu", 150},
};

constexpr FmFieldInfo kZReport[] = {
    {"FM_ZRPT_DATE", "Dátum", 65},
    {"FM_ZRPT_TIME", "Čas", 45},
    {"FM_ZRPT_NUM", "Číslo uzávierky", 100},
    {"FM_ZRPT_SALEDATE", "Dátum obchodného dňa", 140},
    {"FM_ZRPT_GROSS", "Obrat v dni", 75},
    {"FM_ZRPT_GROSSNEG", "Záporný obrat v dni", 130},
    {"FM_ZRPT_GT", "Kumulovaný obrat", 105},
    {"FM_ZRPT_GROSS1", "Obrat v dni v 1.daň.skupine", 155},
    {"FM_ZRPT_GROSS2", "Obrat v dni v 2.daň.skupine", 155},
    {"FM_ZRPT_GROSS3", "Obrat v dni v 3.daň.skupine", 155},
    {"FM_ZRPT_GROSS4", "Obrat v dni v 4.daň.skupine", 155},
    {"FM_ZRPT_GROSS5", "Obrat v dni v 5.daň.skupine", 155},
    {"FM_ZRPT_GROSS6", "Obrat v dni v 6.daň.skupine", 155},
    {"FM_ZRPT_GROSS7", "Obrat v dni v 7.daň.skupine", 155},
    {"FM_ZRPT_VAT1", "DPH v 1.daň.skupine", 125},
    {"FM_ZRPT_VAT2", "DPH v 2.daň.skupine", 125},
    {"FM_ZRPT_VAT3", "DPH v 3.daň.skupine", 125},
    {"FM_ZRPT_VAT4", "DPH v 4.daň.skupine", 125},
    {"FM_ZRPT_VAT5", "DPH v 5.daň.skupine", 125},
    {"FM_ZRPT_VAT6", "DPH v 6.daň.skupine", 125},
    {"FM_ZRPT_VAT7", "DPH v 7.daň.skupine", 125},
    {"FM_ZRPT_REC_CNT", "Počet účteniek", 100},
    {"FM_ZRPT_DISC_CNT", "Počet zliav", 75},
    {"FM_ZRPT_DSC", "Sučet zliav", 75},
    {"FM_ZRPT_RFND_CNT", "Počet vrátení", 90},
    {"FM_ZRPT_RFND", "Suma vrátení", 90},
    {"FM_ZRPT_INVREC_CNT", "Počet neplatných dokladov", 150},
    {"FM_ZRPT_INVREC", "Súčet obratu neplatných dokladov", 190},
    {"FM_ZRPT_CNTNR_CNT", "Počet záporných položiek", 150},
    {"FM_ZRPT_CNTNR", "Súčet obratu neplatných položiek", 200},
    {"FM_ZRPT_MR_NUM", "Číslo posledného MRS", 130},
    {"FM_ZRPT_VAT_NUM", "Číslo posledného záznamu daň.skupiny", 210},
};

constexpr FmFieldInfo kDigest[] = {
    {"FM_DGST_DATE", "Dátum", 65},
    {"FM_DGST_TIME", "Čas", 45},
    {"FM_DGST_SALEDATE", "Dátum obchodného dňa", 140},
    {"FM_DGST_ZRPT", "Číslo uzávierky", 100},
    {"FM_DGST_TECODE", "Kód TXT žurnálu", 320},
    {"FM_DGST_BECODE", "Kód BIN žurnálu", 320},
};

// Tables 7, 8 and 9: the same five fields under the prefix of the part that
// was disconnected.
#define PARVEL_FM_DISCONNECT(prefix)                                                               \
    {prefix "DATE", "Dátum", 65}, {prefix "TIME", "Čas", 45},                                      \
        {prefix "ZRPT", "Číslo nasl.uzávierky", 120},                                              \
        {prefix "UNPLGDATE", "Dátum odpojenia", 110}, {                                            \
        prefix "UNPLGTIME", "Čas odpojenia", 100                                                   \
    }
// The three disconnect tables come from one macro, so they share labels and widths and differ only
// in key prefix; the first key of this one is the literal concatenation "FM_DSPDSC_DATE".
constexpr FmFieldInfo kDisplayDisconnect[] = {PARVEL_FM_DISCONNECT("FM_DSPDSC_")};
constexpr FmFieldInfo kPrinterDisconnect[] = {PARVEL_FM_DISCONNECT("FM_PRNDSC_")};
constexpr FmFieldInfo kFmDisconnect[] = {PARVEL_FM_DISCONNECT("FM_FMDSC_")};
#undef PARVEL_FM_DISCONNECT

constexpr FmFieldInfo kServiceNotice[] = {
    {"FM_SRVCMSG_DATE", "Dátum", 65},
    {"FM_SRVCMSG_TIME", "Čas", 45},
    {"FM_SRVCMSG_ZRPT", "Číslo nasl.uzávierky", 120},
};

} // namespace

// Row order matters: position p is table p+1, and the read job uses that number in its "gFTH",
// "gD" and "gFTR" arguments, so inserting a row renumbers every later table. The final null entry
// is where fmTableCount and fmFieldLabel stop.
const FmTableInfo kFmTables[] = {
    {"FP_FMTI_PRINTER_ID", "Tabuľka pre záznam DKP", kPrinterId},
    {"FP_FMTI_HDR", "Tabuľka záznam hlavičky", kHeader},
    {"FP_FMTI_RESET", "Tabuľka pre záznamy master resetov", kReset},
    {"FP_FMTI_VAT", "Tabuľka pre záznamy daňových skupín", kVat},
    {"FP_FMTI_Z_REPORT", "Tabuľka pre záznamy denných uzávierok", kZReport},
    {"FP_FMTI_DIGEST", "Tabuľka pre záznamy kontrolných kódov žurnálov", kDigest},
    {"FP_FMTI_DSP_DISC", "Tabuľka pre záznamy odpojenia displeja", kDisplayDisconnect},
    {"FP_FMTI_PRN_DISC", "Tabuľka pre záznamy odpojenia tlačiarne", kPrinterDisconnect},
    {"FP_FMTI_FM_DISC", "Tabuľka pre záznamy odpojenia FM", kFmDisconnect},
    {"FP_FMTI_SRVC_MSG", "Tabuľka pre záznamy oznámení potreby servisu", kServiceNotice},
    {nullptr, nullptr, {}},
};

// Walks to the sentinel on every call, so each position check costs a scan of the list; with the
// rows shown it returns 10.
int fmTableCount() {
    int count = 0;
    while (kFmTables[count].key != nullptr)
        ++count;
    return count;
}

const FmTableInfo* fmTableAt(int position) {
    // A negative position, or one at or past the count (10 here), gives nullptr.
    return position >= 0 && position < fmTableCount() ? &kFmTables[position] : nullptr;
}

const char* fmTableTitle(int position) {
    const FmTableInfo* table = fmTableAt(position);
    return table != nullptr ? cpText(table->title) : "";
}

const char* fmFieldLabel(const char* key) {
    if (key == nullptr)
        return "";
    // "NUM" is matched before any table is searched, so a catalogue field with that key would
    // never be found.
    if (std::strcmp(key, kFmNumberKey) == 0)
        return cpText("P.č.");
    // Tables are searched in list order and the first match wins, so a key repeated in a later
    // table would get the earlier table's label.
    for (const FmTableInfo* table = kFmTables; table->key != nullptr; ++table)
        for (const FmFieldInfo& field : table->fields)
            if (std::strcmp(key, field.key) == 0)
                return cpText(field.label);
    // An unknown key comes back as the caller's own pointer, so the returned text lives only as
    // long as the caller's string.
    return key;
}

int fmColumnCount(int position) {
    const FmTableInfo* table = fmTableAt(position);
    // One more than the field count, for the NUM column: the 32 Z-report fields give 33 columns.
    return table != nullptr ? static_cast<int>(table->fields.size()) + 1 : 0;
}

int fmColumnWidth(int position, int column) {
    const FmTableInfo* table = fmTableAt(position);
    // Valid columns are 0..fields.size() inclusive. For example, column 3 of the reset table reads
    // fields[2], "FM_MR_ZRPT", with width 120.
    if (table == nullptr || column < 0 || column > static_cast<int>(table->fields.size()))
        return 0;
    return column == 0 ? kFmNumberWidth : table->fields[static_cast<std::size_t>(column - 1)].width;
}

} // namespace parvel
