/*
 * Keeps the printer's parameters, named counters and clock offset in memory as a copy of tables in
 * printer.db; a further key-value table is read on demand. Setters write through to the database
 * and raise memoryChanged_. PrinterChange wraps each command in a transaction, holds the paper and
 * queues after-commit actions; on rollback it reloads memory from printer.db, so memory never
 * keeps a change the database lost. The error parameters 17 and 27 live only in memory, and wait
 * and stopWaiting let a busy wait end early on shutdown.
 */
#include "printer.h"

#include "cp1250.h"
#include "param_catalogue.h"

#include <charconv>
#include <cstdio>
#include <iostream>

namespace tervo::sim {

namespace {

// kv key whose value is the clock offset in whole seconds, stored as decimal text.
constexpr std::string_view kClockOffsetKey = "clock_offset";

bool volatileParam(int number) {
    // The error report belongs to the running printer, not to its memory.
    return number == param::kErrorExtension || number == param::kErrorString;
}

// Parses a leading decimal integer; text that does not start with one gives 0, and "0x00000000"
// also gives 0 because parsing stops at 'x'.
std::int64_t toInt(std::string_view text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

Printer::Printer(const std::string& stateDir, const std::set<int>& withoutParams)
    : stateDir_(stateDir), without_(withoutParams), db_(stateDir + "/printer.db"),
      paper_(stateDir + "/paper.txt"), display_(stateDir + "/display.txt", 0, 0),
      log_(stateDir + "/commands.log") {
    // The display starts at 0x0 because its size is itself a parameter, known only after loading;
    // with factory values it becomes 2 rows of 20 columns. A missing display parameter reads as 0,
    // giving an empty display.
    loadOrCreate();
    display_.resize(static_cast<int>(paramInt(param::kDisplayRows)),
                    static_cast<int>(paramInt(param::kDisplayColumns)));
}

void Printer::loadOrCreate() {
    db_.exec("CREATE TABLE IF NOT EXISTS params (number INTEGER PRIMARY KEY, value BLOB NOT NULL)");
    db_.exec("CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    db_.exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value BLOB NOT NULL)");

    // One transaction covers all the inserts. Parameters in withoutParams are still stored;
    // loadMemory only hides them from memory.
    Transaction tx(db_);
    // A new printer, or one whose memory predates a parameter, gets the
    // factory value; stored values are never overwritten.
    Statement insert = db_.prepare("INSERT OR IGNORE INTO params (number, value) VALUES (?, ?)");
    for (const ParamInfo& info : paramCatalogue()) {
        if (!volatileParam(info.number))
            insert.bind(1, info.number).bindBlob(2, parvel::utf8ToCp1250(info.initialUtf8)).run();
    }
    tx.commit();
    loadMemory();
}

void Printer::loadMemory() {
    // The error report is not kept in printer.db: it stays as it is.
    for (const ParamInfo& info : paramCatalogue()) {
        // Factory values come first, so a parameter with no row still has a value; the error
        // parameters keep their current value when memory is reloaded after a rollback.
        if (!without_.count(info.number) &&
            !(volatileParam(info.number) && params_.count(info.number)))
            params_[info.number] = parvel::utf8ToCp1250(info.initialUtf8);
    }
    Statement params = db_.prepare("SELECT number, value FROM params");
    while (params.step()) {
        const int number = static_cast<int>(params.columnInt(0));
        // Rows for parameters this printer lacks are skipped.
        if (params_.count(number) && !volatileParam(number))
            params_[number] = params.columnBytes(1);
    }
    counters_.clear();
    Statement counters = db_.prepare("SELECT name, value FROM counters");
    while (counters.step())
        counters_[counters.columnBytes(0)] = counters.columnInt(1);
    const auto offset = stored(kClockOffsetKey);
    clockOffset_ = offset ? toInt(*offset) : 0;
}

bool Printer::hasParam(int number) const {
    return params_.count(number) != 0;
}

std::optional<std::string> Printer::param(int number) const {
    auto it = params_.find(number);
    if (it == params_.end())
        return std::nullopt;
    return it->second;
}

std::int64_t Printer::paramInt(int number) const {
    auto value = param(number);
    return value ? toInt(*value) : 0;
}

void Printer::setParam(int number, std::string_view value) {
    auto it = params_.find(number);
    // Unknown or unchanged values cost no database write and mark nothing, which keeps clearError
    // after each success cheap.
    if (it == params_.end() || it->second == value)
        return;
    if (!volatileParam(number)) {
        db_.prepare("INSERT OR REPLACE INTO params (number, value) VALUES (?, ?)")
            .bind(1, number)
            .bindBlob(2, value)
            .run();
        // Tells a rollback that memory must be reloaded.
        memoryChanged_ = true;
    }
    it->second = std::string(value);
}

void Printer::setParamInt(int number, std::int64_t value) {
    setParam(number, std::to_string(value));
}

Printer::Clock::time_point Printer::now() const {
    return Clock::now() + std::chrono::seconds(clockOffset_);
}

void Printer::setClock(Clock::time_point printerTime) {
    // Rounded up: a clock set to 14:05:00 must not read 14:04:59 at once.
    const auto offset = std::chrono::ceil<std::chrono::seconds>(printerTime - Clock::now());
    store(kClockOffsetKey, std::to_string(offset.count()));
    clockOffset_ = offset.count();
    memoryChanged_ = true;
}

std::int64_t Printer::counter(std::string_view name) const {
    auto it = counters_.find(name);
    return it == counters_.end() ? 0 : it->second;
}

void Printer::setCounter(std::string_view name, std::int64_t value) {
    db_.prepare("INSERT OR REPLACE INTO counters (name, value) VALUES (?, ?)")
        .bindText(1, name)
        .bind(2, value)
        .run();
    counters_[std::string(name)] = value;
    memoryChanged_ = true;
}

std::int64_t Printer::nextCounter(std::string_view name) {
    // A counter never set reads 0, so its first nextCounter returns 1.
    const std::int64_t value = counter(name) + 1;
    setCounter(name, value);
    return value;
}

std::optional<std::string> Printer::stored(std::string_view key) const {
    Statement select = db_.prepare("SELECT value FROM kv WHERE key = ?");
    select.bindText(1, key);
    if (!select.step())
        return std::nullopt;
    return select.columnBytes(0);
}

// kv values are not cached, so no memoryChanged_: a rollback undoes this in the database alone.
void Printer::store(std::string_view key, std::string_view value) {
    db_.prepare("INSERT OR REPLACE INTO kv (key, value) VALUES (?, ?)")
        .bindText(1, key)
        .bindBlob(2, value)
        .run();
}

void Printer::forget(std::string_view key) {
    db_.prepare("DELETE FROM kv WHERE key = ?").bindText(1, key).run();
}

void Printer::setError(std::uint32_t extension, std::string_view errorStringCp1250) {
    char code[16];
    // Eight upper-case hex digits: 0x1A2B becomes "0x00001A2B", and its 11 bytes with the
    // terminator fit in 16.
    std::snprintf(code, sizeof code, "0x%08X", extension);
    setParam(param::kErrorExtension, code);
    setParam(param::kErrorString, errorStringCp1250);
}

void Printer::clearError() {
    // After every command that succeeds: no formatting when nothing changes.
    setParam(param::kErrorExtension, "0x00000000");
    setParam(param::kErrorString, "");
}

void Printer::afterCommit(std::function<void()> action) {
    // Outside a change there is nothing to wait for, so the action runs at once.
    if (changing_)
        afterCommit_.push_back(std::move(action));
    else
        action();
}

bool Printer::wait(std::chrono::milliseconds duration) {
    std::unique_lock lock(waitMutex_);
    // The predicate is true only once stopping_ is set; negated, true means the full duration
    // passed. After stopWaiting, every wait returns false immediately.
    return !waitCv_.wait_for(lock, duration, [this] { return stopping_; });
}

void Printer::stopWaiting() {
    {
        std::lock_guard lock(waitMutex_);
        // Set under the mutex, so a waiter between checking the predicate and sleeping cannot miss
        // the change.
        stopping_ = true;
    }
    waitCv_.notify_all();
}

} // namespace tervo::sim

namespace tervo::sim {

PrinterChange::PrinterChange(Printer& printer) : printer_(printer) {
    // The transaction starts first; memoryChanged_ and the queued actions are reset so that only
    // this command's changes count.
    printer_.db_.begin();
    printer_.changing_ = true;
    printer_.memoryChanged_ = false;
    printer_.afterCommit_.clear();
    printer_.paper_.hold();
}

PrinterChange::~PrinterChange() {
    // After a successful commit there is nothing to undo.
    if (!open_)
        return;
    printer_.db_.rollback();
    printer_.changing_ = false;
    printer_.paper_.drop();
    printer_.afterCommit_.clear();
    // Nothing cached has changed, so memory already matches the rolled-back database.
    if (!printer_.memoryChanged_)
        return;
    try {
        printer_.loadMemory();
        printer_.memoryChanged_ = false;
    } catch (const std::exception& e) {
        std::cerr << "tervo-sim: cannot read printer.db again: " << e.what() << '\n';
    }
}

void PrinterChange::commit() {
    // If this throws, open_ stays true and the destructor rolls back.
    printer_.db_.commit();
    open_ = false;
    printer_.changing_ = false;
    printer_.memoryChanged_ = false;
    // Kept: now, and only now, it may show outside.
    printer_.paper_.release();
    // Moved to a local and the member cleared; since changing_ is already false, an action that
    // calls afterCommit runs its new action at once instead of queuing it.
    auto actions = std::move(printer_.afterCommit_);
    printer_.afterCommit_.clear();
    for (auto& action : actions) {
        // Each action's failure is reported on its own, so later actions still run and the commit
        // stands.
        try {
            action();
        } catch (const std::exception& e) {
            std::cerr << "tervo-sim: " << e.what() << '\n';
        }
    }
}

} // namespace tervo::sim
