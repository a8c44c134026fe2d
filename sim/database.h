#pragma once
// A thin RAII layer over SQLite: one connection, prepared statements with bound
// values only (no text is ever spliced into SQL), and transactions that roll
// back unless committed. Failures throw DatabaseError; the printer turns them
// into kStorageFailure.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tervo::sim {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQLite.
    Statement& bind(int index, std::int64_t value);
    Statement& bindBlob(int index, std::string_view bytes);
    Statement& bindText(int index, std::string_view text);

    // Advances to the next row; false when there is none. Throws on failure.
    bool step();
    // Runs a statement that returns no rows, then makes it ready to run again.
    void run();
    // Makes the statement ready to run again with new values.
    void reset();
    // run() for a destructor's clean-up: a failure has nowhere to go.
    void runIgnoringErrors() noexcept;

    std::int64_t columnInt(int column) const;
    // Text and blob columns alike, byte for byte.
    std::string columnBytes(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A statement from the connection's cache (Database::query, lookup), in
// use until this goes: then it is reset and its values unbound, ready for
// the next use. A statement that is in use already (a query within a query)
// is prepared afresh for the inner one.
class Query {
public:
    Query(Statement* cached, bool* inUse) : statement_(cached), inUse_(inUse) { *inUse_ = true; }
    explicit Query(std::unique_ptr<Statement> own) : own_(std::move(own)), statement_(own_.get()) {}
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Statement& operator*() { return *statement_; }
    Statement* operator->() { return statement_; }

private:
    std::unique_ptr<Statement> own_;
    Statement* statement_;
    bool* inUse_ = nullptr;
};

class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(std::string_view sql);
    Statement prepare(std::string_view sql) const;

    // For what runs on every command: the statement is prepared once per
    // connection and kept. query() takes part in the command's transaction
    // as prepare() does; lookup() is a lone read that needs none (it sees
    // what is committed and what this command wrote so far), so a command
    // that only reads costs no BEGIN and COMMIT.
    Query query(std::string_view sql) const;
    Query lookup(std::string_view sql) const;

    // Runs `statements` (CREATE TABLE IF NOT EXISTS ...) the first time
    // `name` is asked for on this connection. A rollback forgets every name,
    // since the tables may have gone with it.
    void ensure(std::string_view name, std::initializer_list<std::string_view> statements);
    sqlite3* handle() const { return db_; }

    // A transaction that starts with the first statement prepared in it:
    // every command runs in one, and one that only reads what the printer
    // keeps in memory then costs no BEGIN and COMMIT. Its statements are
    // prepared once.
    void begin();
    void commit();
    void rollback() noexcept;

    // A diagnostic: while set, every change fails to commit and is rolled
    // back, as on a full disk (reading still works).
    void setDiskFull(bool full) { diskFull_ = full; }

private:
    void startIfPending() const;
    static int refuseCommitWhenFull(void* database);

    sqlite3* db_ = nullptr;
    bool diskFull_ = false; // setDiskFull
    std::unique_ptr<Statement> begin_, commit_, rollback_;
    mutable bool pending_ = false; // begin() called, BEGIN not yet run
    mutable bool started_ = false; // BEGIN has run

    struct Cached {
        std::unique_ptr<Statement> statement;
        bool inUse = false;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    Query cachedQuery(std::string_view sql) const;
    mutable std::unordered_map<std::string, Cached, TextHash, std::equal_to<>> cache_;
    std::set<std::string, std::less<>> ensured_;
};

// BEGIN at construction; ROLLBACK at destruction unless commit() ran.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool open_ = true;
};

} // namespace tervo::sim
