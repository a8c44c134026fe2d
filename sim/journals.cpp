/*
 * Stores both electronic journals in the printer's database: one state row per journal, plus
 * tables of lines, blocks and documents. Writes go through a Ledger. It loads each journal's State
 * on first use, changes it in memory while inserting rows, and writes the changed states back in
 * flush(), which also refreshes the free-space parameters. While a Batch lives, change() hands
 * work to the batch's ledger, so a whole run of days saves the states once; otherwise each call
 * gets its own ledger, flushed at its end. Readers load the saved state row directly, so during a
 * Batch they miss its unsaved state.
 */
#include "journals.h"

#include "fiscal_memory.h"
#include "fm_history.h"
#include "running_sha1.h"

#include <algorithm>
#include <cstdio>

namespace tervo::sim::journal {

namespace {

// Parameters per journal: read, cleared, free space, capacity.
struct SpaceParams {
    int read, cleared, free, size;
};
SpaceParams spaceParams(int journal) {
    using namespace state_param;
    return journal == kText ? SpaceParams{kTJRead, kTJCleared, kTJFreeSpace, kTJSize}
                            : SpaceParams{kBJRead, kBJCleared, kBJFreeSpace, kBJSize};
}

struct State {
    // lines and bytes cover the whole journal; bytes include one line feed per line and are what
    // free space is derived from.
    std::int64_t lines = 0;
    std::int64_t bytes = 0;
    std::int64_t saved = 0; // lines 1..saved were downloaded and checked, or exported
    // Blocks ever opened since the last erase; when a block is open, it is the newest one,
    // numbered blocks.
    std::int64_t blocks = 0;
    std::int64_t openBlock = 0; // 0: none
    std::int64_t blockDocuments = 0;
    std::int64_t documentFirst = 0; // the first line of a document not yet filed; 0: none
    std::string documentAt;         // DDMMYYYYhhmm of that line
    // digest runs over every line since the last erase; blockDigest covers only the open block and
    // restarts when a block opens.
    RunningSha1 digest;
    RunningSha1 blockDigest;
    // changed makes flush() save this state; grew is set only by appending a line, and it makes
    // saveState clear the read and cleared parameters.
    bool changed = false;
    bool grew = false;
};

// This is called ahead of the direct queries, so a database without journal tables gets them
// before the first read or write.
void ensureTables(Printer& printer) {
    printer.db().ensure(
        "journals",
        {"CREATE TABLE IF NOT EXISTS journal_state (journal INTEGER PRIMARY KEY, "
         "lines INTEGER NOT NULL, bytes INTEGER NOT NULL, saved INTEGER NOT NULL, "
         "blocks INTEGER NOT NULL, open_block INTEGER NOT NULL, "
         "block_documents INTEGER NOT NULL, document_first INTEGER NOT NULL, "
         "document_at TEXT NOT NULL, digest BLOB NOT NULL, block_digest BLOB NOT NULL)",
         "CREATE TABLE IF NOT EXISTS journal_lines (journal INTEGER NOT NULL, "
         "number INTEGER NOT NULL, text BLOB NOT NULL, PRIMARY KEY (journal, number)) "
         "WITHOUT ROWID",
         "CREATE TABLE IF NOT EXISTS journal_blocks (journal INTEGER NOT NULL, "
         "number INTEGER NOT NULL, first_line INTEGER NOT NULL, last_line INTEGER NOT NULL, "
         "date TEXT NOT NULL, sequence INTEGER NOT NULL, documents INTEGER NOT NULL, "
         "PRIMARY KEY (journal, number))",
         "CREATE TABLE IF NOT EXISTS journal_documents (journal INTEGER NOT NULL, "
         "block INTEGER NOT NULL, number INTEGER NOT NULL, kind INTEGER NOT NULL, "
         "document INTEGER NOT NULL, first_line INTEGER NOT NULL, "
         "last_line INTEGER NOT NULL, at TEXT NOT NULL, PRIMARY KEY (journal, block, number))"});
}

State loadState(Printer& printer, int journal) {
    ensureTables(printer);
    State state;
    Query query = printer.db().lookup(
        "SELECT lines, bytes, saved, blocks, open_block, block_documents, document_first, "
        "document_at, digest, block_digest FROM journal_state WHERE journal = ?");
    Statement& select = *query;
    select.bind(1, journal);
    // A journal with no state row yet reads as empty: no lines, no blocks, fresh digests.
    if (!select.step())
        return state;
    state.lines = select.columnInt(0);
    state.bytes = select.columnInt(1);
    state.saved = select.columnInt(2);
    state.blocks = select.columnInt(3);
    state.openBlock = select.columnInt(4);
    state.blockDocuments = select.columnInt(5);
    state.documentFirst = select.columnInt(6);
    state.documentAt = select.columnBytes(7);
    // A digest blob that cannot be loaded starts over as a fresh SHA-1.
    state.digest = RunningSha1::load(select.columnBytes(8)).value_or(RunningSha1());
    state.blockDigest = RunningSha1::load(select.columnBytes(9)).value_or(RunningSha1());
    return state;
}

void saveState(Printer& printer, int journal, const State& state) {
    printer.db()
        .query("INSERT OR REPLACE INTO journal_state (journal, lines, bytes, saved, blocks, "
               "open_block, block_documents, document_first, document_at, digest, "
               "block_digest) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        ->bind(1, journal)
        .bind(2, state.lines)
        .bind(3, state.bytes)
        .bind(4, state.saved)
        .bind(5, state.blocks)
        .bind(6, state.openBlock)
        .bind(7, state.blockDocuments)
        .bind(8, state.documentFirst)
        .bindText(9, state.documentAt)
        .bindBlob(10, state.digest.save())
        .bindBlob(11, state.blockDigest.save())
        .run();
    // Every save rewrites capacity and free space, with free space clamped at 0; for example, 40
    // MiB used of 64 MiB gives 24 MiB free.
    const SpaceParams params = spaceParams(journal);
    printer.setParamInt(params.size, kCapacity);
    printer.setParamInt(params.free, std::max<std::int64_t>(kCapacity - state.bytes, 0));
    // New lines make the journal unread and uncleared again. markSaved and erase save a state
    // whose grew is false, then set their own flag.
    if (state.grew) {
        printer.setParamInt(params.read, 0);
        printer.setParamInt(params.cleared, 0);
    }
}

// Gives twelve digits: two each for day, month, hour and minute, and four for the year. document()
// later splits them after the eighth.
std::string minuteText(const DateTime& at) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d", at.day, at.month, at.year, at.hour,
                  at.minute);
    return text;
}

// Turns DDMMYYYY into DD.MM.YYYY for the digest record; text of any other length, the empty text
// included, comes back unchanged.
std::string dotted(std::string_view ddmmyyyy) {
    if (ddmmyyyy.size() != 8)
        return std::string(ddmmyyyy);
    return std::string(ddmmyyyy.substr(0, 2)) + '.' + std::string(ddmmyyyy.substr(2, 2)) + '.' +
           std::string(ddmmyyyy.substr(4));
}

// The binary journal's record of a fiscal document: 64 bytes, little-endian,
// written as 128 upper-case hexadecimal digits (docs/virtual-printer.md).
std::string binaryRecord(const JournalDocument& document, const DateTime& at) {
    unsigned char bytes[64] = {};
    // Writes the low byte first, so number 258 at offset 4 becomes 02 01 00 00. Negative values
    // such as refund totals land as their two's-complement bytes; byte 15 is never written and
    // stays 0.
    auto put = [&bytes](std::size_t offset, std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i, value >>= 8)
            bytes[offset + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value);
    };
    put(0, 1, 1);
    put(1, static_cast<std::uint64_t>(document.kind), 1);
    put(2, document.voided ? 1 : 0, 1);
    put(3, static_cast<std::uint64_t>(document.receiptType), 1);
    put(4, static_cast<std::uint64_t>(document.number), 4);
    put(8, static_cast<std::uint64_t>(at.day), 1);
    put(9, static_cast<std::uint64_t>(at.month), 1);
    put(10, static_cast<std::uint64_t>(at.year), 2);
    put(12, static_cast<std::uint64_t>(at.hour), 1);
    put(13, static_cast<std::uint64_t>(at.minute), 1);
    put(14, static_cast<std::uint64_t>(at.second), 1);
    put(16, static_cast<std::uint64_t>(document.total), 8);
    // Each VAT group takes 8 bytes from offset 24; with five groups, the last ends at byte 63.
    for (std::size_t i = 0; i < document.vat.size(); ++i)
        put(24 + 8 * i, static_cast<std::uint64_t>(document.vat[i]), 8);
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Each byte becomes two digits, high nibble first, so 64 bytes give 128 characters.
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// One pass of changes to the journals: their states, loaded on first use and
// written by flush().
class Ledger {
public:
    explicit Ledger(Printer& printer) : printer_(printer) {}

    State& state(int journal) {
        // journal must be 1 or 2, since the slot index is journal minus one. Each state is loaded
        // once per ledger, and later calls work on that copy.
        auto& slot = states_[journal - 1];
        if (!slot)
            slot = loadState(printer_, journal);
        return *slot;
    }

    void appendLine(int journal, std::string_view text, const DateTime& at) {
        State& s = state(journal);
        // The first line in an empty journal, or after a daily closing, opens the next block.
        if (s.openBlock == 0)
            openBlock(journal, s, at);
        // The first line since the last filed document starts a new document and fixes its minute.
        if (s.documentFirst == 0) {
            s.documentFirst = s.lines + 1;
            s.documentAt = minuteText(at);
        }
        ++s.lines;
        // The extra byte is the line feed, which both digests hash after the text.
        s.bytes += static_cast<std::int64_t>(text.size()) + 1;
        printer_.db()
            .query("INSERT INTO journal_lines (journal, number, text) VALUES (?, ?, ?)")
            ->bind(1, journal)
            .bind(2, s.lines)
            .bindBlob(3, text)
            .run();
        for (RunningSha1* sha : {&s.digest, &s.blockDigest}) {
            sha->update(text);
            sha->update("\n");
        }
        s.changed = s.grew = true;
    }

    // Files the lines since the document's first one as one document.
    void fileDocument(int journal, const JournalDocument& document) {
        State& s = state(journal);
        // If nothing was printed since the last filed document, no empty document is recorded.
        if (s.documentFirst == 0)
            return;
        // Documents are numbered within their block, and the document ends at the journal's
        // current last line.
        ++s.blockDocuments;
        printer_.db()
            .query("INSERT INTO journal_documents (journal, block, number, kind, document, "
                   "first_line, last_line, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            ->bind(1, journal)
            .bind(2, s.openBlock)
            .bind(3, s.blockDocuments)
            .bind(4, document.kind)
            .bind(5, document.number)
            .bind(6, s.documentFirst)
            .bind(7, s.lines)
            .bindText(8, s.documentAt)
            .run();
        s.documentFirst = 0;
        s.documentAt.clear();
        s.changed = true;
    }

    // The daily closing of `businessDay` ends the open blocks; their digests
    // go into the fiscal memory.
    void closeBlocks(std::int64_t closing, const std::string& businessDay, const DateTime& at) {
        std::string digests[2];
        // A journal with no open block leaves an empty text in the fiscal-memory record; the
        // record is appended in any case.
        for (int journal : {kText, kBinary}) {
            State& s = state(journal);
            if (s.openBlock == 0)
                continue;
            // The row was inserted with a provisional date and sequence when the block opened; the
            // closing's own values and the final line replace them here.
            printer_.db()
                .prepare("UPDATE journal_blocks SET last_line = ?, date = ?, sequence = ?, "
                         "documents = ? WHERE journal = ? AND number = ?")
                .bind(1, s.lines)
                .bindText(2, businessDay)
                .bind(3, closing)
                .bind(4, s.blockDocuments)
                .bind(5, journal)
                .bind(6, s.openBlock)
                .run();
            // Only the block's own digest goes to the fiscal memory, not the whole journal's.
            digests[journal - 1] = s.blockDigest.hex();
            s.openBlock = 0;
            s.blockDocuments = 0;
            s.changed = true;
        }
        fiscal_memory::append(printer_, fiscal_memory::table::kDigest,
                              {fm_history::dateText(at), fm_history::timeText(at),
                               dotted(businessDay), std::to_string(closing), digests[0],
                               digests[1]});
    }

    void flush() {
        for (int journal : {kText, kBinary}) {
            auto& slot = states_[journal - 1];
            // Unchanged states are not written, so a pass that only reads, such as hasRoom, writes
            // nothing.
            if (slot && slot->changed)
                saveState(printer_, journal, *slot);
        }
    }

private:
    // Until closeBlocks runs, the row carries last_line 0 and 0 documents, and block() reports
    // live values instead. The date is the open business day or else the line's own day, and the
    // sequence is one past the last closing.
    void openBlock(int journal, State& s, const DateTime& at) {
        ++s.blocks;
        s.openBlock = s.blocks;
        s.blockDocuments = 0;
        // Restarting here is what limits blockDigest to this block's lines.
        s.blockDigest = RunningSha1();
        printer_.db()
            .query("INSERT OR REPLACE INTO journal_blocks (journal, number, first_line, "
                   "last_line, date, sequence, documents) VALUES (?, ?, ?, 0, ?, ?, 0)")
            ->bind(1, journal)
            .bind(2, s.openBlock)
            .bind(3, s.lines + 1)
            .bindText(4, businessDay(printer_).value_or(ddmmyyyy(at)))
            .bind(5, lastClosingNumber(printer_) + 1)
            .run();
    }

    Printer& printer_;
    std::optional<State> states_[2];
};

// This is non-null only between a Batch's construction and its finish() or destruction.
Ledger* batchLedger = nullptr;

// Inside a batch, the printer argument is not used; the batch's ledger does the work. Outside one,
// every call loads, changes and saves on its own.
template <class Work> void change(Printer& printer, Work work) {
    if (batchLedger != nullptr) {
        work(*batchLedger);
        return;
    }
    Ledger ledger(printer);
    work(ledger);
    ledger.flush();
}

// The batch's ledger lives here while a Batch does.
std::optional<Ledger> batchStorage;

} // namespace

void addPrintedLine(Printer& printer, std::string_view line, const DateTime& at) {
    change(printer, [&](Ledger& ledger) { ledger.appendLine(kText, line, at); });
}

void fileDocument(Printer& printer, const JournalDocument& document, const DateTime& at) {
    // The text document is filed first. A fiscal document then gets one binary record, filed as
    // its own document. Blocks close last, so the closing's own lines belong to the block it ends.
    change(printer, [&](Ledger& ledger) {
        ledger.fileDocument(kText, document);
        if (document.fiscal) {
            ledger.appendLine(kBinary, binaryRecord(document, at), at);
            ledger.fileDocument(kBinary, document);
        }
        if (!document.closesDay.empty())
            ledger.closeBlocks(document.number, document.closesDay, at);
    });
}

bool hasRoom(Printer& printer, int journal) {
    bool room = false;
    change(printer, [&](Ledger& ledger) {
        // Goes through change() so that a batch's unsaved bytes count. For example, with
        // 67,106,000 of 67,108,864 bytes used, 2,864 are left, which is below the 4,096 a document
        // needs.
        room = kCapacity - ledger.state(journal).bytes >= kDocumentRoom;
    });
    return room;
}

Batch::Batch(Printer& printer) {
    // The ledger lives in file-scope storage so that change() reaches it through batchLedger.
    batchStorage.emplace(printer);
    batchLedger = &*batchStorage;
}

Batch::~Batch() {
    // Without finish(), the in-memory states are dropped unsaved, while the rows already inserted
    // stay in the transaction.
    batchLedger = nullptr;
    batchStorage.reset();
}

void Batch::finish() {
    // The pointer is cleared before flushing; the destructor that follows finds the storage empty.
    batchLedger = nullptr;
    batchStorage->flush();
    batchStorage.reset();
}

Summary summary(Printer& printer, int journal) {
    // This reads the saved row, so inside a batch it misses the batch's changes.
    const State s = loadState(printer, journal);
    return {s.blocks, s.lines};
}

// Through the key (journal, number), with the statement kept for the next
// line: the one copy is the line's bytes into the answer.
std::optional<std::string> line(Printer& printer, int journal, std::int64_t number) {
    ensureTables(printer);
    Query select =
        printer.db().lookup("SELECT text FROM journal_lines WHERE journal = ? AND number = ?");
    select->bind(1, journal).bind(2, number);
    if (!select->step())
        return std::nullopt;
    return select->columnBytes(0);
}

std::optional<Block> block(Printer& printer, int journal, std::int64_t number) {
    const State s = loadState(printer, journal);
    Statement select =
        printer.db().prepare("SELECT first_line, last_line, date, sequence, documents FROM "
                             "journal_blocks WHERE journal = ? AND number = ?");
    select.bind(1, journal).bind(2, number);
    // Numbers outside 1..blocks give nothing, even if a row exists.
    if (number < 1 || number > s.blocks || !select.step())
        return std::nullopt;
    Block b{select.columnInt(4), select.columnInt(0), select.columnInt(1), select.columnBytes(2),
            select.columnInt(3)};
    // The open block's stored last_line and document count are placeholders, so live values come
    // from the state, and its date follows the current business day when there is one.
    if (number == s.openBlock) {
        b.lastLine = s.lines;
        b.documents = s.blockDocuments;
        b.date = businessDay(printer).value_or(b.date);
    }
    return b;
}

std::optional<Document> document(Printer& printer, int journal, std::int64_t block,
                                 std::int64_t number) {
    ensureTables(printer);
    Statement select = printer.db().prepare(
        "SELECT kind, document, first_line, last_line, at FROM journal_documents "
        "WHERE journal = ? AND block = ? AND number = ?");
    select.bind(1, journal).bind(2, block).bind(3, number);
    if (!select.step())
        return std::nullopt;
    const std::string at = select.columnBytes(4);
    // at holds DDMMYYYYhhmm: its first 8 characters are the date and the rest is the time.
    return Document{static_cast<int>(select.columnInt(0)),
                    select.columnInt(1),
                    select.columnInt(2),
                    select.columnInt(3),
                    at.substr(0, 8),
                    at.substr(8)};
}

std::string digestHex(Printer& printer, int journal) {
    // A journal without a state row yields the digest of no input.
    return loadState(printer, journal).digest.hex();
}

void markSaved(Printer& printer, int journal) {
    State s = loadState(printer, journal);
    // The read flag is set after saveState, because saving a state loaded here never clears it.
    s.saved = s.lines;
    saveState(printer, journal, s);
    printer.setParamInt(spaceParams(journal).read, 1);
}

bool wholeSaved(Printer& printer, int journal) {
    const State s = loadState(printer, journal);
    // An empty journal counts as saved whole, since 0 >= 0.
    return s.saved >= s.lines;
}

void erase(Printer& printer, int journal) {
    ensureTables(printer);
    for (const char* table : {"journal_lines", "journal_blocks", "journal_documents"})
        printer.db()
            .prepare(std::string("DELETE FROM ") + table + " WHERE journal = ?")
            .bind(1, journal)
            .run();
    saveState(printer, journal, State());
    printer.setParamInt(spaceParams(journal).cleared, 1);
}

void forEachLine(Printer& printer, int journal, std::int64_t first, std::int64_t last,
                 const std::function<bool(std::string_view)>& sink) {
    ensureTables(printer);
    // BETWEEN includes both ends; a range past the last line just returns fewer rows.
    Statement select = printer.db().prepare("SELECT text FROM journal_lines WHERE journal = ? "
                                            "AND number BETWEEN ? AND ? ORDER BY number");
    select.bind(1, journal).bind(2, first).bind(3, last);
    while (select.step()) {
        if (!sink(select.columnBytes(0)))
            break;
    }
}

// Returns false, changing nothing, when the line does not exist.
bool alterLine(Printer& printer, int journal, std::int64_t number, std::string_view text) {
    State s = loadState(printer, journal);
    const auto old = line(printer, journal, number);
    if (!old)
        return false;
    printer.db()
        .prepare("UPDATE journal_lines SET text = ? WHERE journal = ? AND number = ?")
        .bindBlob(1, text)
        .bind(2, journal)
        .bind(3, number)
        .run();
    s.bytes += static_cast<std::int64_t>(text.size()) - static_cast<std::int64_t>(old->size());
    s.saved = std::min(s.saved, number - 1);
    // The one place where the digests start again from line 1.
    const auto open = s.openBlock != 0 ? block(printer, journal, s.openBlock) : std::nullopt;
    s.digest = RunningSha1();
    s.blockDigest = RunningSha1();
    std::int64_t n = 0;
    // Counting n from 1 relies on lines being numbered 1..lines without gaps, as appendLine
    // numbers them.
    forEachLine(printer, journal, 1, s.lines, [&](std::string_view lineText) {
        ++n;
        s.digest.update(lineText);
        s.digest.update("\n");
        if (open && n >= open->firstLine) {
            s.blockDigest.update(lineText);
            s.blockDigest.update("\n");
        }
        return true;
    });
    // grew stays false, so the read and cleared parameters keep their values.
    saveState(printer, journal, s);
    return true;
}

std::int64_t usedBytes(Printer& printer, int journal) {
    // This reads the saved row, so inside a batch it misses the batch's unsaved bytes.
    return loadState(printer, journal).bytes;
}

} // namespace tervo::sim::journal
