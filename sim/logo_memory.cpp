/*
 * Keeps the logo memory in two database tables: logos holds each logo's size and rows received,
 * logo_rows its packed rows, both keyed by slot and stage, where stage 0 is written and stage 1
 * programmed. startWriting opens a written logo, appendRow adds rows to the one still incomplete,
 * and programWritten moves every complete written logo to stage 1 in place of the slot's
 * programmed one, recomputes parameter 30 and writes each new PBM picture once the change commits.
 * Each function that touches the tables passes through heads() first, which creates them when
 * missing.
 */
#include "logo_memory.h"

#include "database.h"
#include "logo_wire.h"
#include "printer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace tervo::sim::logo_memory {

namespace {

constexpr int kWritten = 0;
constexpr int kProgrammed = 1;
constexpr int kFreeSpaceParam = 30;
constexpr int kMemorySizeParam = 31;

// Runs on every heads() call; IF NOT EXISTS makes it a no-op once the tables exist.
void ensureTables(Printer& printer) {
    printer.db().exec("CREATE TABLE IF NOT EXISTS logos (slot INTEGER NOT NULL, "
                      "stage INTEGER NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL, "
                      "received INTEGER NOT NULL, PRIMARY KEY (slot, stage))");
    printer.db().exec("CREATE TABLE IF NOT EXISTS logo_rows (slot INTEGER NOT NULL, "
                      "stage INTEGER NOT NULL, number INTEGER NOT NULL, bits BLOB NOT NULL, "
                      "PRIMARY KEY (slot, stage, number))");
}

// Column order must match the SELECT in heads(): slot, width, height, received.
Head headOf(const Statement& select) {
    return {static_cast<int>(select.columnInt(0)), static_cast<int>(select.columnInt(1)),
            static_cast<int>(select.columnInt(2)), static_cast<int>(select.columnInt(3))};
}

std::vector<Head> heads(Printer& printer, int stage) {
    ensureTables(printer);
    Statement select = printer.db().prepare(
        "SELECT slot, width, height, received FROM logos WHERE stage = ? ORDER BY slot");
    select.bind(1, stage);
    std::vector<Head> found;
    while (select.step())
        found.push_back(headOf(select));
    return found;
}

// Both tables are cleared, so no rows outlive their head.
void drop(Printer& printer, int slot, int stage) {
    for (const char* sql : {"DELETE FROM logos WHERE slot = ? AND stage = ?",
                            "DELETE FROM logo_rows WHERE slot = ? AND stage = ?"})
        printer.db().prepare(sql).bind(1, slot).bind(2, stage).run();
}

// The path and picture are computed now; the file is written only after the change commits, into a
// temporary file renamed over the old one so the picture is never seen half-written.
void savePbm(Printer& printer, int slot) {
    const std::optional<Logo> logo = programmed(printer, slot);
    if (!logo)
        return;
    // The picture shows the logo once it is programmed for good.
    printer.afterCommit([path = pbmPath(printer, slot), picture = toPbm(*logo, slot)] {
        const std::string temp = path + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << picture;
            if (!out.flush())
                throw DatabaseError("cannot write " + temp);
        }
        if (std::rename(temp.c_str(), path.c_str()) != 0)
            throw DatabaseError("cannot replace " + path);
    });
}

} // namespace

// A height below zero counts as 0, and rowBytes gives 0 for a width of 0 or less; width 13, height
// 10 gives 2 × 10 = 20 bytes.
std::int64_t bytesOf(int width, int height) {
    return static_cast<std::int64_t>(logo_wire::rowBytes(width)) * std::max(height, 0);
}

// startWriting drops any unfinished logo before opening one, so at most one is incomplete.
std::optional<Head> writing(Printer& printer) {
    for (const Head& head : heads(printer, kWritten)) {
        if (!head.complete())
            return head;
    }
    return std::nullopt;
}

std::vector<Head> written(Printer& printer) {
    std::vector<Head> complete;
    for (const Head& head : heads(printer, kWritten)) {
        if (head.complete())
            complete.push_back(head);
    }
    return complete;
}

std::optional<Head> programmedHead(Printer& printer, int slot) {
    for (const Head& head : heads(printer, kProgrammed)) {
        if (head.slot == slot)
            return head;
    }
    return std::nullopt;
}

std::optional<Logo> programmed(Printer& printer, int slot) {
    const std::optional<Head> head = programmedHead(printer, slot);
    if (!head)
        return std::nullopt;
    Logo logo{head->width, head->height, {}};
    Statement select = printer.db().prepare(
        "SELECT bits FROM logo_rows WHERE slot = ? AND stage = ? ORDER BY number");
    // Rows come back in appendRow's numbering, which starts at 1.
    select.bind(1, slot).bind(2, kProgrammed);
    while (select.step())
        logo.rows.push_back(select.columnBytes(0));
    return logo;
}

void startWriting(Printer& printer, int slot, int width, int height) {
    // Leaves a single logo for appendRow to fill; a complete written logo of another slot stays,
    // waiting for programWritten.
    if (const std::optional<Head> unfinished = writing(printer))
        drop(printer, unfinished->slot, kWritten);
    drop(printer, slot, kWritten);
    printer.db()
        .prepare("INSERT INTO logos (slot, stage, width, height, received) VALUES (?, ?, ?, ?, 0)")
        .bind(1, slot)
        .bind(2, kWritten)
        .bind(3, width)
        .bind(4, height)
        .run();
}

void appendRow(Printer& printer, const std::string& bits) {
    const std::optional<Head> head = writing(printer);
    // A row with no logo being written is ignored, as is one after the last, since a complete logo
    // is no longer writing().
    if (!head)
        return;
    printer.db()
        .prepare("INSERT INTO logo_rows (slot, stage, number, bits) VALUES (?, ?, ?, ?)")
        .bind(1, head->slot)
        .bind(2, kWritten)
        .bind(3, head->received + 1)
        .bindBlob(4, bits)
        .run();
    printer.db()
        .prepare("UPDATE logos SET received = received + 1 WHERE slot = ? AND stage = ?")
        .bind(1, head->slot)
        .bind(2, kWritten)
        .run();
}

int programWritten(Printer& printer) {
    const std::vector<Head> ready = written(printer);
    for (const Head& head : ready) {
        // The programmed logo goes first, or moving this one to stage 1 would clash with the
        // primary key (slot, stage).
        drop(printer, head.slot, kProgrammed);
        for (const char* sql : {"UPDATE logos SET stage = ? WHERE slot = ? AND stage = ?",
                                "UPDATE logo_rows SET stage = ? WHERE slot = ? AND stage = ?"})
            printer.db().prepare(sql).bind(1, kProgrammed).bind(2, head.slot).bind(3, kWritten).run();
    }
    // Counts all programmed logos, not just those just moved; memory 4096 with logos of 20 and 64
    // bytes leaves 4012, and never less than 0.
    std::int64_t used = 0;
    for (const Head& head : heads(printer, kProgrammed))
        used += bytesOf(head.width, head.height);
    printer.setParamInt(kFreeSpaceParam,
                        std::max<std::int64_t>(printer.paramInt(kMemorySizeParam) - used, 0));
    // After the stage moves, so programmed() reads the new rows.
    for (const Head& head : ready)
        savePbm(printer, head.slot);
    return static_cast<int>(ready.size());
}

std::string toPbm(const Logo& logo, int slot) {
    std::string text = "P1\n# Tervo logo " + std::to_string(slot) + "\n" +
                       std::to_string(logo.width) + " " + std::to_string(logo.height) + "\n";
    constexpr int kDigitsPerLine = 70;
    for (const std::string& row : logo.rows) {
        for (int x = 0; x < logo.width; ++x) {
            // Pixel x is bit 0x80 >> (x % 8) of byte x / 8; width 10 puts pixel 9 at bit 0x40 of
            // byte 1. A row shorter than that reads as white.
            const std::size_t at = static_cast<std::size_t>(x / 8);
            const auto byte = at < row.size() ? static_cast<unsigned char>(row[at]) : 0u;
            text += (byte & (0x80u >> (x % 8))) != 0 ? '1' : '0';
            // Breaks long rows after every 70 digits, the line length PBM allows, with no extra
            // break at a row's end.
            if ((x + 1) % kDigitsPerLine == 0 && x + 1 < logo.width)
                text += '\n';
        }
        text += '\n';
    }
    return text;
}

std::string pbmPath(const Printer& printer, int slot) {
    return printer.stateDir() + "/logo" + std::to_string(slot) + ".pbm";
}

} // namespace tervo::sim::logo_memory
