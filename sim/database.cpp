/*
 * Wraps one SQLite connection. Statement owns a prepared statement, Query lends a cached one for
 * the length of a scope, and Database holds the connection, the statement cache, the names of
 * ensured tables and a deferred transaction. begin() only marks a transaction pending; the first
 * prepare() or query() runs BEGIN, while lookup() reads outside it. commit() and rollback() run
 * their statements only if BEGIN actually ran. Every SQLite failure becomes a DatabaseError
 * carrying SQLite's message.
 */
#include "database.h"

#include <sqlite3.h>

namespace tervo::sim {

namespace {

// A null handle has no error message to fetch, so a fixed text takes its place.
[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw DatabaseError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

} // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK)
        fail(db_, "prepare");
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
    // A zero-length blob must still be a blob, not NULL.
    static const char kEmpty = 0;
    // SQLite binds NULL when the data pointer is null, so an empty view gets a pointer to a static
    // byte instead.
    const char* data = bytes.empty() ? &kEmpty : bytes.data();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may go away after binding.
    if (sqlite3_bind_blob(stmt_, index, data, static_cast<int>(bytes.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Statement& Statement::bindText(int index, std::string_view text) {
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code throws, including SQLITE_BUSY once the busy timeout has run out.
    fail(db_, "step");
}

void Statement::run() {
    try {
        // Rows, if any, are stepped past and discarded.
        while (step()) {
        }
    } catch (const DatabaseError&) {
        // Ready to run again (a COMMIT that failed is retried after ROLLBACK).
        reset();
        throw;
    }
    reset();
}

void Statement::runIgnoringErrors() noexcept {
    sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // Clearing the bindings keeps old values from carrying over into the next use; unbound
    // parameters read as NULL.
    sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::columnInt(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::columnBytes(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

// Resets the statement whether it is owned or cached; only a cached statement has a flag to
// release.
Query::~Query() {
    statement_->reset();
    if (inUse_ != nullptr)
        *inUse_ = false;
}

Database::Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        std::string message = "open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        throw DatabaseError(message);
    }
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // WAL with NORMAL sync keeps every committed command across a crash of the
    // process without an fsync per command.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    sqlite3_commit_hook(db_, &Database::refuseCommitWhenFull, this);
    // These three are prepared once, here, so that begin, commit and rollback never prepare
    // anything later.
    begin_ = std::make_unique<Statement>(db_, "BEGIN");
    commit_ = std::make_unique<Statement>(db_, "COMMIT");
    rollback_ = std::make_unique<Statement>(db_, "ROLLBACK");
}

Database::~Database() {
    // Every statement is finalized before sqlite3_close, because SQLite does not close a
    // connection that still has statements.
    cache_.clear();
    begin_.reset();
    commit_.reset();
    rollback_.reset();
    sqlite3_close(db_);
}

int Database::refuseCommitWhenFull(void* database) {
    // Non-zero turns the COMMIT into a ROLLBACK, which fails the statement.
    return static_cast<Database*>(database)->diskFull_ ? 1 : 0;
}

Statement Database::prepare(std::string_view sql) const {
    startIfPending();
    return Statement(db_, sql);
}

Query Database::query(std::string_view sql) const {
    startIfPending();
    return cachedQuery(sql);
}

// Runs no BEGIN, so it reads committed data plus this command's writes without starting a
// transaction.
Query Database::lookup(std::string_view sql) const {
    return cachedQuery(sql);
}

// The transparent hash finds the entry from a string_view without building a string. A statement
// already lent out gets a fresh owned copy, so nested queries with the same SQL do not reset each
// other's rows.
Query Database::cachedQuery(std::string_view sql) const {
    auto it = cache_.find(sql);
    if (it == cache_.end())
        it = cache_.emplace(std::string(sql), Cached{std::make_unique<Statement>(db_, sql)}).first;
    if (it->second.inUse)
        return Query(std::make_unique<Statement>(db_, sql));
    return Query(it->second.statement.get(), &it->second.inUse);
}

// The name is recorded only after all its statements succeed, so a set that throws is run again
// next time.
void Database::ensure(std::string_view name, std::initializer_list<std::string_view> statements) {
    if (ensured_.count(name))
        return;
    for (const std::string_view sql : statements)
        exec(sql);
    ensured_.emplace(name);
}

void Database::startIfPending() const {
    if (!pending_)
        return;
    // Cleared before BEGIN runs, so a failed BEGIN leaves both flags false.
    pending_ = false;
    begin_->run();
    started_ = true;
}

void Database::begin() {
    // A second begin() throws while one is pending or started.
    if (pending_ || started_)
        throw DatabaseError("a transaction within a transaction");
    pending_ = true;
}

void Database::commit() {
    pending_ = false;
    // If COMMIT throws, started_ stays true, so the rollback that follows still runs ROLLBACK.
    if (started_) {
        commit_->run();
        started_ = false;
    }
}

void Database::rollback() noexcept {
    pending_ = false;
    if (started_) {
        // Tables made within the transaction go with the rollback, so every ensured name must be
        // run again.
        ensured_.clear();
        rollback_->runIgnoringErrors();
        started_ = false;
    }
}

void Database::exec(std::string_view sql) {
    prepare(sql).run();
}

Transaction::Transaction(Database& db) : db_(db) {
    db_.begin();
}

Transaction::~Transaction() {
    // If commit() threw, open_ is still true, so the destructor rolls back.
    if (open_)
        db_.rollback();
}

void Transaction::commit() {
    db_.commit();
    open_ = false;
}

} // namespace tervo::sim
