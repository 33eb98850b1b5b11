#include "runtime/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>

#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/held_files.h"
#include "runtime/record_codec.h"
#include "runtime/step_hook.h"

// File layout: the SQLite header carries our application id; the table meta
// holds the "invalid" mark; records(ref, chain, data) holds every record of
// every chain, stored order being ascending ref; trees(id, name, key_length,
// node_order) names the indexes and keys(tree, key, ref) holds their pairs,
// ordered by the primary key. Names and keys are BLOBs, so SQLite orders them
// by memcmp: unsigned bytes, a prefix first.

namespace rt::db {
namespace {

constexpr int kApplicationId = 0x5A55564F;  // "ZUVO"
constexpr int kFormatVersion = 1;
// How long a statement waits for a lock that another program holds on the
// file before it gives up with 7032.
constexpr int kLockWaitMs = 2000;
// A commit is durable once it returns: the file is synced, and so is the
// folder after the journal's removal, which a power cut would else bring
// back to be played into the file. Where the file system cannot sync a
// folder at all, the file's sync is all it offers: SQLite would else fail
// every commit after it was done.
constexpr const char* kDurable = "PRAGMA synchronous = EXTRA";
constexpr const char* kDurableWithoutFolderSync = "PRAGMA synchronous = FULL";

constexpr const char* kSchema = R"sql(
PRAGMA application_id = 1515542095;
PRAGMA user_version = 1;
CREATE TABLE meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
INSERT INTO meta VALUES('invalid', 0);
CREATE TABLE records(ref INTEGER PRIMARY KEY AUTOINCREMENT, chain BLOB NOT NULL, data BLOB NOT NULL);
CREATE INDEX records_by_chain ON records(chain);
CREATE TABLE trees(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE,
                   key_length INTEGER NOT NULL, node_order INTEGER NOT NULL);
CREATE TABLE keys(tree INTEGER NOT NULL, key BLOB NOT NULL, ref INTEGER NOT NULL,
                  PRIMARY KEY(tree, key, ref)) WITHOUT ROWID;
)sql";
static_assert(kApplicationId == 1515542095);

enum Query {
    kAppend,
    kFetch,
    kReplace,
    kDeleteRecord,
    kFirstRecord,
    kNextRecord,
    kFirstChain,
    kNextChain,
    kDeleteChain,
    kTreeByName,
    kCreateTree,
    kDeleteTreeKeys,
    kDeleteTree,
    kInsertKey,
    kDeleteKey,
    kFindKey,
    kFirstKey,
    kNextKey,
    kHasKey,
    kCountKeys,
    kChainRecords,
    kTreeRecords,
    kTreeSizes,
    kGetMark,
    kPutMark,
    kQueryCount
};

constexpr std::array<const char*, kQueryCount> kSql = {
    "INSERT INTO records(chain, data) VALUES(?1, ?2)",
    "SELECT data FROM records WHERE ref = ?1",
    "UPDATE records SET data = ?2 WHERE ref = ?1",
    "DELETE FROM records WHERE ref = ?1",
    "SELECT ref FROM records WHERE chain = ?1 ORDER BY ref LIMIT 1",
    "SELECT ref FROM records WHERE chain = ?1 AND ref > ?2 ORDER BY ref LIMIT 1",
    "SELECT chain FROM records ORDER BY chain LIMIT 1",
    "SELECT chain FROM records WHERE chain > ?1 ORDER BY chain LIMIT 1",
    "DELETE FROM records WHERE chain = ?1",
    "SELECT id, key_length FROM trees WHERE name = ?1",
    "INSERT INTO trees(name, key_length, node_order) VALUES(?1, ?2, ?3)",
    "DELETE FROM keys WHERE tree = ?1",
    "DELETE FROM trees WHERE id = ?1",
    "INSERT OR IGNORE INTO keys(tree, key, ref) VALUES(?1, ?2, ?3)",
    "DELETE FROM keys WHERE tree = ?1 AND key = ?2 AND ref = ?3",
    "SELECT ref FROM keys WHERE tree = ?1 AND key = ?2 ORDER BY ref LIMIT 1",
    "SELECT key, ref FROM keys WHERE tree = ?1 ORDER BY key, ref LIMIT 1",
    "SELECT key, ref FROM keys WHERE tree = ?1 AND (key, ref) > (?2, ?3) ORDER BY key, ref LIMIT 1",
    "SELECT 1 FROM keys WHERE tree = ?1 AND key = ?2 AND ref = ?3",
    "SELECT count(*) FROM keys WHERE tree = ?1",
    "SELECT ref, data FROM records WHERE chain = ?1 ORDER BY ref",
    "SELECT k.key, k.ref, r.data FROM keys k JOIN records r ON r.ref = k.ref WHERE k.tree = ?1 ORDER BY k.key, k.ref",
    "SELECT t.name, (SELECT count(*) FROM keys k WHERE k.tree = t.id),"
    " (SELECT count(*) FROM records r WHERE r.chain = t.name) FROM trees t ORDER BY t.name",
    "SELECT value FROM meta WHERE name = 'mark'",
    "INSERT OR REPLACE INTO meta(name, value) VALUES('mark', ?1)",
};

struct Connection {
    sqlite3* conn = nullptr;
    std::array<sqlite3_stmt*, kQueryCount> stmts{};
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }
    void close() {
        for (sqlite3_stmt*& s : stmts) {
            sqlite3_finalize(s);
            s = nullptr;
        }
        if (conn) sqlite3_close_v2(conn);
        conn = nullptr;
    }
    void swap(Connection& o) noexcept {
        std::swap(conn, o.conn);
        std::swap(stmts, o.stmts);
    }
};

// The file change counter and the fields after it in a database file's
// header (bytes 24 to 39): what SQLite compares to tell that another
// connection changed the file.
using HeaderMark = std::array<unsigned char, 16>;

// What this program last stored or read in a file it keeps a copy of
// (Access::keep_copy).
struct KeptCopy {
    // The content in memory: every write to the file is done here too.
    Connection copy;
    // This run's mark, put into the file by its first commit that changes
    // it; the mark the file holds, as last stored or read.
    std::int64_t run_mark = 0;
    std::optional<std::int64_t> file_mark;
    HeaderMark header{};
    // Another content was found in the file: the connection reads the copy,
    // and the file is not touched again.
    bool replaced = false;
};

using held::Fd;
using held::FileId;

// A database file's journal, beside it: it goes with the file it belongs to.
constexpr std::string_view kJournal = "-journal";
constexpr held::Placing kDatabasePlacing{.hold_old = true, .companion = kJournal};

// Bounds the work SQLite does on a file that was not checked whole to a
// measure of the file's size, whatever its damage makes SQLite walk (a
// tree whose pages are reached along more paths than it has keys is walked
// for ever): once spent, the connection's statement is interrupted.
class StepBudget {
public:
    // Virtual machine steps per check, and checks per page of the file:
    // far more than any statement, or a whole copy, takes on a sound file.
    static constexpr int kStepsPerCheck = 1000;
    static constexpr std::int64_t kChecksPerPage = 200;

    StepBudget() = default;
    StepBudget(const StepBudget&) = delete;
    StepBudget& operator=(const StepBudget&) = delete;
    ~StepBudget() { stop(); }

    void watch(sqlite3* conn, const std::string& file) {
        struct stat st {};
        const std::int64_t bytes = ::stat(file.c_str(), &st) == 0 ? st.st_size : 0;
        full_ = (bytes / 4096 + 16) * kChecksPerPage;
        left_ = full_;
        conn_ = conn;
        sqlite3_progress_handler(conn_, kStepsPerCheck, &StepBudget::check, this);
    }
    void stop() {
        if (conn_) sqlite3_progress_handler(conn_, 0, nullptr, nullptr);
        conn_ = nullptr;
    }
    // The whole budget again, for the next statement.
    void renew() { left_ = full_; }
    bool spent() const { return conn_ && left_ < 0; }

private:
    static int check(void* self) { return --static_cast<StepBudget*>(self)->left_ < 0 ? 1 : 0; }
    sqlite3* conn_ = nullptr;
    std::int64_t full_ = 0;
    std::int64_t left_ = 0;
};

struct Database {
    // The descriptor that carries a hold (flock). First member, so closed
    // after the connection: closing a descriptor of the file drops the POSIX
    // locks SQLite keeps on it.
    Fd hold;
    Connection c;
    std::string host_file;
    FileId id;
    std::uint64_t generation = 0;
    bool salvage = false;  // opened although marked invalid
    bool invalid = false;  // found damaged while open
    bool mark_damage = true;  // damage found is marked in the file
    int depth = 0;         // Transaction scopes
    bool doomed = false;   // the scopes' transaction has been rolled back
    std::unique_ptr<KeptCopy> kept;  // with Access::keep_copy
    sqlite3_int64 changes_at_begin = 0;  // of the outermost scope
    // Each statement's, on a file opened without the whole check. Last
    // member: it lets go of the connection before the connection closes.
    StepBudget budget;
};

struct IndexState {
    Selector sel;
    std::uint64_t generation;
    std::int64_t tree;
    int key_length;
    std::optional<KeyEntry> pos;
};

std::array<std::unique_ptr<Database>, 5> g_open;
std::map<std::uint16_t, IndexState> g_handles;
std::uint16_t g_next_handle = 1;
std::uint64_t g_generation = 0;

std::unique_ptr<Database>& slot(Selector sel) { return g_open.at(static_cast<std::size_t>(sel)); }

Database& need(Selector sel) {
    auto& d = slot(sel);
    if (!d) raise(kErrNotOpen);
    return *d;
}

std::function<void(std::string_view)>& step_hook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

using rt::detail::at_step;

void best_effort(sqlite3* conn, const char* sql) { sqlite3_exec(conn, sql, nullptr, nullptr, nullptr); }

// The in-memory copy that follows the file's writes; nothing when the file
// has none, or once the copy has become what the selector reads.
sqlite3* following_copy(const Database& d) {
    return d.kept && !d.kept->replaced ? d.kept->copy.conn : nullptr;
}

// A transaction of the file that ended ends the copy's too (a rollback,
// or SQLite's own after an error).
void copy_follows(const Database& d) {
    sqlite3* copy = following_copy(d);
    if (copy && sqlite3_get_autocommit(d.c.conn) && !sqlite3_get_autocommit(copy)) best_effort(copy, "ROLLBACK");
}

// A statement of transaction control, on the file and on its copy.
void best_effort(Database& d, const char* sql) {
    best_effort(d.c.conn, sql);
    if (sqlite3* copy = following_copy(d)) best_effort(copy, sql);
    copy_follows(d);
}

// The syncs of a commit that make it durable on the file's file system.
const char* durable_commits(const Database& d) {
    return held::folder_can_sync(d.host_file) ? kDurable : kDurableWithoutFolderSync;
}

// Another program holds the file locked (past the connection's wait).
bool is_busy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

void mark_invalid(Database& d) {
    d.invalid = true;
    if (!sqlite3_get_autocommit(d.c.conn)) {
        best_effort(d, "ROLLBACK");
        if (d.depth > 0) d.doomed = true;
    }
    if (d.mark_damage) best_effort(d.c.conn, "UPDATE meta SET value = 1 WHERE name = 'invalid'");
}

int os_code(sqlite3* conn) {
    int e = conn ? sqlite3_system_errno(conn) : 0;
    // The connection's errno may have been overwritten since the failing
    // call (a write beyond the file size limit, for one); the file keeps it.
    if (!e && conn) sqlite3_file_control(conn, "main", SQLITE_FCNTL_LAST_ERRNO, &e);
    return e ? dos_error_of(e) : 7031;
}

// The run-time number of a SQLite result code.
int code_of(Database* d, sqlite3* conn, int rc) {
    switch (rc & 0xFF) {
        case SQLITE_FULL: return kErrDiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return kErrSharingViolation;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH: return kErrAccessDenied;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            if (d) mark_invalid(*d);
            return kErrMarkedInvalid;
        case SQLITE_IOERR:
            if ((rc & 0xFFFF) == SQLITE_IOERR_NOMEM) return 1001;
            return os_code(conn) == 7031 ? kErrDriveNotReady : os_code(conn);
        case SQLITE_CANTOPEN: return os_code(conn);
        case SQLITE_NOMEM: return 1001;
        case SQLITE_INTERRUPT:
            if (!d || !d->budget.spent()) return kErrBadHandle;
            d->budget.renew();  // the mark is written on the same connection
            mark_invalid(*d);
            return kErrMarkedInvalid;
        default: return kErrBadHandle;
    }
}

[[noreturn]] void fail(Database& d, int rc) {
    int code = code_of(&d, d.c.conn, rc);
    if (d.depth > 0 && sqlite3_get_autocommit(d.c.conn)) d.doomed = true;
    copy_follows(d);
    raise(code);
}

// A failure of the in-memory copy after the file's statement succeeded.
[[noreturn]] void copy_failed(Database& d, int rc) {
    best_effort(d, "ROLLBACK");
    if (d.depth > 0) d.doomed = true;
    raise(code_of(nullptr, following_copy(d), rc));
}

void exec(Database& d, const char* sql) {
    int rc = sqlite3_exec(d.c.conn, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(d, rc);
    if (sqlite3* copy = following_copy(d))
        if ((rc = sqlite3_exec(copy, sql, nullptr, nullptr, nullptr)) != SQLITE_OK) copy_failed(d, rc);
}

// The first bytes of the held file as they are on disk (SQLite's header);
// nothing when the file is shorter, or not held.
using FileHeader = std::array<unsigned char, 100>;
std::optional<FileHeader> file_header(const Database& d) {
    FileHeader h{};
    if (!d.hold || ::pread(d.hold.get(), h.data(), h.size(), 0) != static_cast<ssize_t>(h.size())) return std::nullopt;
    return h;
}

HeaderMark header_mark(const FileHeader& h) {
    HeaderMark m{};
    std::memcpy(m.data(), h.data() + 24, m.size());
    return m;
}

// The file's header as a commit or a read of this program left it.
void note_header(Database& d) {
    if (auto h = file_header(d)) d.kept->header = header_mark(*h);
}

// One prepared statement in use; reset when it goes out of scope. A
// statement that writes is run on the file's copy too, when it has one.
class Stmt {
public:
    Stmt(Database& d, Query q) : d_(d) {
        d.budget.renew();
        s_ = prepared(d, d.c, q);
        if (sqlite3* copy = following_copy(d); copy && !sqlite3_stmt_readonly(s_)) copy_ = prepared(d, d.kept->copy, q);
    }
    ~Stmt() {
        for (sqlite3_stmt* s : {s_, copy_})
            if (s) {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& blob(int i, std::string_view v) {
        for (sqlite3_stmt* s : {s_, copy_})
            if (s) sqlite3_bind_blob(s, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        return *this;
    }
    Stmt& num(int i, std::int64_t v) {
        for (sqlite3_stmt* s : {s_, copy_})
            if (s) sqlite3_bind_int64(s, i, v);
        return *this;
    }
    // True for a row, false at the end.
    bool step() {
        at_step("statement");
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            if (copy_ && (rc = sqlite3_step(copy_)) != SQLITE_DONE) {
                sqlite3_reset(copy_);
                copy_failed(d_, rc);
            }
            // A write outside a transaction is a commit of its own.
            if (copy_ && sqlite3_get_autocommit(d_.c.conn)) note_header(d_);
            return rc == SQLITE_ROW;
        }
        sqlite3_reset(s_);
        fail(d_, rc);
    }
    void run() { step(); }
    std::int64_t col_num(int i) { return sqlite3_column_int64(s_, i); }
    std::string col_blob(int i) {
        const void* p = sqlite3_column_blob(s_, i);
        int n = sqlite3_column_bytes(s_, i);
        return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
    }
    // The column's bytes where SQLite keeps them, valid until the next step.
    std::string_view col_view(int i) {
        const void* p = sqlite3_column_blob(s_, i);
        const int n = sqlite3_column_bytes(s_, i);
        return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
    }
    int changes() { return sqlite3_changes(d_.c.conn); }

private:
    static sqlite3_stmt* prepared(Database& d, Connection& c, Query q) {
        sqlite3_stmt*& s = c.stmts[q];
        if (!s) {
            int rc = sqlite3_prepare_v3(c.conn, kSql[q], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
            if (rc != SQLITE_OK) fail(d, rc);
        }
        return s;
    }
    Database& d_;
    sqlite3_stmt* s_ = nullptr;
    sqlite3_stmt* copy_ = nullptr;  // the same on the copy
};

// A database about to be written: not damaged, inside a live transaction
// when scopes are open.
Database& writable(Selector sel) {
    Database& d = need(sel);
    if (d.kept && d.kept->replaced) raise(kErrReplaced);
    if (d.invalid && !d.salvage) raise(kErrMarkedInvalid);
    if (d.doomed) raise(kErrNotInTransaction);
    return d;
}

// Several statements that must take effect together.
class Step {
public:
    explicit Step(Database& d) : d_(d) { exec(d, "SAVEPOINT zuvo_step"); }
    ~Step() {
        if (!done_ && !sqlite3_get_autocommit(d_.c.conn)) {
            best_effort(d_, "ROLLBACK TO zuvo_step");
            best_effort(d_, "RELEASE zuvo_step");
        }
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    void done() {
        exec(d_, "RELEASE zuvo_step");
        done_ = true;
    }

private:
    Database& d_;
    bool done_ = false;
};

RecordRef to_ref(std::int64_t v) { return RecordRef{static_cast<std::uint32_t>(v)}; }

IndexState& handle_state(IndexHandle h) {
    auto it = g_handles.find(h.value);
    if (it == g_handles.end()) raise(kErrBadHandle);
    auto& d = slot(it->second.sel);
    if (!d || d->generation != it->second.generation) {
        g_handles.erase(it);
        raise(kErrBadHandle);
    }
    return it->second;
}

IndexHandle new_handle(Selector sel, const Database& d, std::int64_t tree, int key_length) {
    if (g_handles.size() >= 0xFFFF) raise(kErrBadHandle);
    while (g_next_handle == 0 || g_handles.count(g_next_handle)) ++g_next_handle;
    std::uint16_t h = g_next_handle++;
    g_handles.emplace(h, IndexState{sel, d.generation, tree, key_length, std::nullopt});
    return IndexHandle{h};
}

std::string cut(std::string_view key, int length) {
    return std::string(key.substr(0, static_cast<std::size_t>(length)));
}

// Whether a host file is one that a selector has open.
bool is_open_file(const std::string& host) {
    auto id = held::id_of(host);
    if (!id) return false;
    for (auto& d : g_open)
        if (d && d->id == *id) return true;
    return false;
}

// Whether another program holds a file that this program does not have open.
bool held_by_other(const std::string& host) { return !is_open_file(host) && held::held(host); }

// A database file not connected yet, with the hold taken on it, if any.
std::unique_ptr<Database> database_at(const std::string& host, Fd hold = {}) {
    auto d = std::make_unique<Database>();
    d->hold = std::move(hold);
    d->host_file = host;
    return d;
}

// Connects to the file; a held one must still have its name once the
// connection has it (7033).
void connect(Database& d, int flags) {
    at_step("connecting");
    int rc = sqlite3_open_v2(d.host_file.c_str(), &d.c.conn, flags, nullptr);
    if (rc != SQLITE_OK) {
        int e = sqlite3_system_errno(d.c.conn);
        if ((rc & 0xFF) == SQLITE_CANTOPEN && e) raise_file_error(e, d.host_file);
        int code = code_of(nullptr, d.c.conn, rc);
        raise(code == kErrMarkedInvalid ? kErrNotOurs : code);
    }
    sqlite3_extended_result_codes(d.c.conn, 1);
    sqlite3_busy_timeout(d.c.conn, kLockWaitMs);
    // The name may have been given to another file before the connection
    // was made.
    if (d.hold && !held::names(d.host_file, d.hold.get())) raise(kErrLockViolation);
}

void identify(Database& d) {
    auto id = d.hold ? held::id_of(d.hold.get()) : held::id_of(d.host_file);
    if (id) d.id = *id;
    d.generation = ++g_generation;
}

// Unlinks a held database file with its journal while the name still names
// it; a file that another has put under the name stays.
void remove_held(Database& d) {
    if (d.hold && held::unlink_held(d.host_file, d.hold.get()))
        ::unlink((d.host_file + std::string(kJournal)).c_str());
}

// An empty database of our layout, in memory.
std::unique_ptr<sqlite3, int (*)(sqlite3*)> empty_layout() {
    sqlite3* fresh = nullptr;
    int rc = sqlite3_open_v2(":memory:", &fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(fresh, sqlite3_close_v2);
    if (rc == SQLITE_OK) rc = sqlite3_exec(fresh, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) raise(code_of(nullptr, fresh, rc));
    return closing;
}

// The bytes of a new database file of our layout, holding the empty indexes.
std::string file_image(std::span<const NewIndex> indexes) {
    auto fresh = empty_layout();
    for (const NewIndex& index : indexes) {
        if (index.key_length < 1 || index.key_length > 255 || index.node_order < 1) raise(kErrBadHandle);
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(fresh.get(), kSql[kCreateTree], -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_blob(s, 1, index.name.empty() ? "" : index.name.data(), static_cast<int>(index.name.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int(s, 2, index.key_length);
            sqlite3_bind_int(s, 3, index.node_order);
            rc = sqlite3_step(s);
        }
        sqlite3_finalize(s);
        if ((rc & 0xFF) == SQLITE_CONSTRAINT) raise(kErrIndexExists);
        if (rc != SQLITE_DONE) raise(code_of(nullptr, fresh.get(), rc));
    }
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(fresh.get(), "main", &size, 0);
    if (!bytes) raise(1001);
    std::string out(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    sqlite3_free(bytes);
    return out;
}

const std::string& empty_file_image() {
    static const std::string image = file_image({});
    return image;
}

// A new file with the empty layout and the indexes in the place of one of
// that name, held until the caller lets go: written whole before it takes
// the name, in one step that never removes a file another program holds or
// makes at the same instant (7033).
std::unique_ptr<Database> make_file(std::string_view file, const Access& access = {},
                                    std::span<const NewIndex> indexes = {}) {
    std::string host = host_path_for_new_file(file);
    struct stat st {};
    if (::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) raise(kErrAccessDenied);
    if (is_open_file(host)) raise(kErrSharingViolation);
    held::NewFile made(host, 0644);
    made.write(indexes.empty() ? empty_file_image() : file_image(indexes));
    made.place(kDatabasePlacing);
    auto d = database_at(host, made.release());
    try {
        connect(*d, SQLITE_OPEN_READWRITE);
        d->mark_damage = access.mark_damage;
        exec(*d, durable_commits(*d));
    } catch (const RtError&) {
        remove_held(*d);
        throw;
    }
    identify(*d);
    return d;
}

std::optional<std::int64_t> pragma_number(Database& d, const char* sql, int* rc_out) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(d.c.conn, sql, -1, &s, nullptr);
    std::optional<std::int64_t> v;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            v = sqlite3_column_int64(s, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(s);
    *rc_out = rc;
    return v;
}

// Whether the file is sound; a file that another program keeps locked is
// not taken for a damaged one (7032).
bool quick_check_ok(Database& d) {
    sqlite3_stmt* s = nullptr;
    bool ok = false;
    int rc = sqlite3_prepare_v2(d.c.conn, "PRAGMA quick_check(1)", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        ok = text && std::string_view(text) == "ok";
    }
    sqlite3_finalize(s);
    if (is_busy(rc)) raise(kErrSharingViolation);
    return ok;
}

std::uint32_t header_number(const FileHeader& h, std::size_t at) {
    return (std::uint32_t{h[at]} << 24) | (std::uint32_t{h[at + 1]} << 16) | (std::uint32_t{h[at + 2]} << 8) | h[at + 3];
}

// An SQLite file of our layout, by its header.
bool header_of_ours(const FileHeader& h) {
    return std::memcmp(h.data(), "SQLite format 3", 16) == 0 && header_number(h, 68) == kApplicationId &&
           header_number(h, 60) == kFormatVersion;
}

std::optional<std::int64_t> stored_mark(Database& d) {
    Stmt s(d, kGetMark);
    if (!s.step()) return std::nullopt;
    return s.col_num(0);
}

// Writes the whole database of one connection into another's: SQLITE_OK or
// the error.
int copy_whole(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) return sqlite3_errcode(to);
    const int rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? finished : rc;
}

// A random mark for this run: from the kernel's generator, which has no
// file to open.
std::int64_t run_mark() {
    std::uint64_t mark = 0;
    if (::getrandom(&mark, sizeof mark, 0) == static_cast<ssize_t>(sizeof mark)) return static_cast<std::int64_t>(mark);
    std::random_device random;
    return (static_cast<std::int64_t>(random()) << 32) ^ random();
}

// Starts the copy in memory of a held file just opened or made, with the
// mark the file holds, its header and a mark for this run.
void keep_copy(Database& d) {
    if (!d.hold) raise(kErrBadHandle);
    auto kept = std::make_unique<KeptCopy>();
    int rc = sqlite3_open_v2(":memory:", &kept->copy.conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = copy_whole(d.c.conn, kept->copy.conn);
    if (rc != SQLITE_OK) raise(code_of(nullptr, d.c.conn, rc));
    kept->run_mark = run_mark();
    kept->file_mark = stored_mark(d);
    d.kept = std::move(kept);
    note_header(d);
}

void open_file(Selector sel, std::string_view file, bool accept_invalid, const Access& access = {}) {
    if (slot(sel)) raise(kErrAlreadyOpen);
    std::string host = host_path(file);
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) raise_file_error(errno, host);
    if (!S_ISREG(st.st_mode)) raise(kErrAccessDenied);
    Fd hold;
    if (access.hold && !(hold = held::hold(host))) raise(kErrLockViolation);
    auto d = database_at(host, std::move(hold));
    connect(*d, SQLITE_OPEN_READWRITE);
    d->mark_damage = access.mark_damage;
    int rc = SQLITE_OK;
    auto app = pragma_number(*d, "PRAGMA application_id", &rc);
    if (rc != SQLITE_OK) {
        int code = code_of(nullptr, d->c.conn, rc);
        if (code != kErrMarkedInvalid) raise(code);
        // A salvage takes whatever file it is given: what cannot be read is
        // simply not copied.
        if ((rc & 0xFF) == SQLITE_NOTADB && !accept_invalid) raise(kErrNotOurs);
        if (!accept_invalid) raise(kErrMarkedInvalid);
    } else {
        auto version = pragma_number(*d, "PRAGMA user_version", &rc);
        if ((app != kApplicationId || version != kFormatVersion) && !accept_invalid) raise(kErrNotOurs);
    }
    if (!accept_invalid) {
        auto mark = pragma_number(*d, "SELECT value FROM meta WHERE name = 'invalid'", &rc);
        if (rc != SQLITE_OK) {
            int code = code_of(nullptr, d->c.conn, rc);
            raise(code == kErrBadHandle ? kErrNotOurs : code);
        }
        if (mark.value_or(1) != 0 || (access.check_whole && !quick_check_ok(*d))) {
            mark_invalid(*d);
            raise(kErrMarkedInvalid);
        }
        if (!access.check_whole) d->budget.watch(d->c.conn, d->host_file);
    }
    best_effort(d->c.conn, durable_commits(*d));
    d->salvage = accept_invalid;
    identify(*d);
    if (access.keep_copy) keep_copy(*d);
    slot(sel) = std::move(d);
}

void drop_handles(Selector sel) {
    for (auto it = g_handles.begin(); it != g_handles.end();)
        it = it->second.sel == sel ? g_handles.erase(it) : std::next(it);
}

std::optional<KeyEntry> key_row(Stmt& s) {
    if (!s.step()) return std::nullopt;
    return KeyEntry{s.col_blob(0), to_ref(s.col_num(1))};
}

// A statement of the salvage copy, prepared by hand: errors of the damaged
// source are looked at, not raised.
class Raw {
public:
    Raw(sqlite3* conn, const char* sql) { rc_ = sqlite3_prepare_v2(conn, sql, -1, &s_, nullptr); }
    ~Raw() { sqlite3_finalize(s_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    bool ok() const { return rc_ == SQLITE_OK; }
    int rc() const { return rc_; }
    sqlite3_stmt* get() { return s_; }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return sqlite3_step(s_); }
    void reset() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    std::string blob(int i) {
        const void* p = sqlite3_column_blob(s_, i);
        return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(s_, i)))
                 : std::string();
    }
    void bind(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
    void bind(int i, const std::string& v) {
        sqlite3_bind_blob(s_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* s_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Runs an insert of the copy; an error of the new file is raised.
void insert_row(Database& to, Raw& ins) {
    if (!ins.ok()) fail(to, ins.rc());
    int rc = ins.step();
    ins.reset();
    if (rc != SQLITE_DONE) fail(to, rc);
}

// Salvage: the rows of a scan are taken one by one; a scan that meets a
// damaged page is resumed beyond it, probing further and further ahead.
// Every resume starts past the last ref dealt with, and a ref that a scan
// cannot get past is skipped, so the copy always moves on.
void copy_records(Database& from, Database& to, std::set<std::int64_t>& copied) {
    Raw ins(to.c.conn, "INSERT INTO records(ref, chain, data) VALUES(?1, ?2, ?3)");
    std::int64_t last = 0;                  // every ref up to here is dealt with
    std::optional<std::int64_t> resumed_at;  // where the last probe resumed the scan
    for (;;) {
        int rc;
        bool moved = false;
        {
            Raw scan(from.c.conn, "SELECT ref, chain, data FROM records WHERE ref > ?1 ORDER BY ref");
            rc = scan.rc();
            if (scan.ok()) {
                scan.bind(1, last);
                while ((rc = scan.step()) == SQLITE_ROW) {
                    std::int64_t ref = sqlite3_column_int64(scan.get(), 0);
                    if (ref <= last) break;  // a damaged page out of order
                    std::string data = scan.blob(2);
                    last = ref;
                    moved = true;
                    if (trap([&] { decode_term(data); })) continue;  // a record that does not decode
                    ins.bind(1, ref);
                    ins.bind(2, scan.blob(1));
                    ins.bind(3, data);
                    insert_row(to, ins);
                    copied.insert(ref);
                }
            }
        }
        if (rc == SQLITE_DONE) return;
        if (is_busy(rc)) raise(kErrSharingViolation);  // not damage: another program writes
        if (!moved && resumed_at && *resumed_at == last + 1) last = *resumed_at;  // that record cannot be read
        resumed_at.reset();
        for (std::int64_t k = 1; k < (std::int64_t{1} << 40) && !resumed_at; k *= 2) {
            Raw probe(from.c.conn, "SELECT ref FROM records WHERE ref >= ?1 ORDER BY ref LIMIT 1");
            if (!probe.ok()) return;
            probe.bind(1, last + k);
            int prc = probe.step();
            if (is_busy(prc)) raise(kErrSharingViolation);
            if (prc == SQLITE_DONE || prc == SQLITE_INTERRUPT) return;
            if (prc == SQLITE_ROW) {
                std::int64_t ref = sqlite3_column_int64(probe.get(), 0);
                if (ref > last) resumed_at = ref;
            }
        }
        if (!resumed_at) return;
        last = *resumed_at - 1;
    }
}

void copy_trees(Database& from, Database& to, const std::set<std::int64_t>& copied) {
    std::vector<std::int64_t> trees;
    {
        Raw scan(from.c.conn, "SELECT id, name, key_length, node_order FROM trees ORDER BY id");
        Raw ins(to.c.conn, "INSERT OR IGNORE INTO trees(id, name, key_length, node_order) VALUES(?1, ?2, ?3, ?4)");
        while (scan.ok() && scan.step() == SQLITE_ROW) {
            std::int64_t id = sqlite3_column_int64(scan.get(), 0);
            ins.bind(1, id);
            ins.bind(2, scan.blob(1));
            ins.bind(3, sqlite3_column_int64(scan.get(), 2));
            ins.bind(4, sqlite3_column_int64(scan.get(), 3));
            insert_row(to, ins);
            trees.push_back(id);
        }
    }
    Raw ins(to.c.conn, "INSERT OR IGNORE INTO keys(tree, key, ref) VALUES(?1, ?2, ?3)");
    for (std::int64_t tree : trees) {
        // Keys of records that were not saved are dropped; a damaged stretch
        // ends the tree's keys.
        Raw scan(from.c.conn, "SELECT key, ref FROM keys WHERE tree = ?1 ORDER BY key, ref");
        if (!scan.ok()) continue;
        scan.bind(1, tree);
        while (scan.step() == SQLITE_ROW) {
            std::int64_t ref = sqlite3_column_int64(scan.get(), 1);
            if (!copied.count(ref)) continue;
            ins.bind(1, tree);
            ins.bind(2, scan.blob(0));
            ins.bind(3, ref);
            insert_row(to, ins);
        }
    }
}

// The copy's work on its source is bounded as a whole: once the budget is
// spent, every statement on the source is interrupted and the copy keeps
// what it has.
class SalvageBudget {
public:
    explicit SalvageBudget(Database& from) { budget_.watch(from.c.conn, from.host_file); }

private:
    StepBudget budget_;
};

// Keeps other programs from writing a database file while it is read in
// several statements: a read transaction, whose shared lock its first read
// takes. A file that another program keeps locked past the connection's
// wait gives 7032; a file too damaged to be locked is read as it is.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* conn) : conn_(conn) {
        if (!sqlite3_get_autocommit(conn) || sqlite3_exec(conn, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return;
        int rc = sqlite3_exec(conn, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (is_busy(rc)) {
            end();
            raise(kErrSharingViolation);
        }
        open_ = true;
    }
    ~ReadTransaction() {
        if (open_) end();
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    void end() {
        if (!sqlite3_get_autocommit(conn_)) best_effort(conn_, "ROLLBACK");
    }
    sqlite3* conn_;
    bool open_ = false;
};

}  // namespace

namespace detail {
void wrong_kind() { raise(kErrNotOurs); }
}  // namespace detail

// --- Database files ---

void create_database(Selector sel, std::string_view file, Access access, std::span<const NewIndex> indexes) {
    if (slot(sel)) raise(kErrAlreadyOpen);
    auto d = make_file(file, access, indexes);
    if (!access.hold) d->hold.reset();
    if (access.keep_copy) try {
            keep_copy(*d);
        } catch (const RtError&) {
            remove_held(*d);
            throw;
        }
    slot(sel) = std::move(d);
}

void open_database(Selector sel, std::string_view file, Access access) { open_file(sel, file, false, access); }

namespace {

// The file's copy made empty as the file was, from the same empty layout.
void empty_copy(Database& d, sqlite3* copy, sqlite3* fresh) {
    if (int rc = copy_whole(fresh, copy); rc != SQLITE_OK) raise(code_of(nullptr, copy, rc));
    d.kept->file_mark.reset();
    note_header(d);
}

}  // namespace

void empty_database(Selector sel) {
    Database& d = need(sel);
    if (d.kept && d.kept->replaced) raise(kErrReplaced);
    if (d.depth > 0) raise(kErrNotInTransaction);
    // The empty layout is written over the file's pages by SQLite's backup,
    // under the file's journal: all or nothing, and the file stays the same
    // file, open and held.
    auto fresh = empty_layout();
    at_step("commit");
    sqlite3_backup* backup = sqlite3_backup_init(d.c.conn, "main", fresh.get(), "main");
    if (!backup) fail(d, sqlite3_extended_errcode(d.c.conn));
    int rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE) rc = finished;
    if (rc != SQLITE_OK && rc != SQLITE_DONE) fail(d, rc);
    at_step("committed");
    if (sqlite3* copy = following_copy(d)) empty_copy(d, copy, fresh.get());
    drop_handles(sel);
    d.invalid = false;
    d.generation = ++g_generation;
}

void open_invalid_database(Selector sel, std::string_view file, Access access) {
    open_file(sel, file, true, access);
}

void close_database(Selector sel) {
    auto& d = slot(sel);
    if (!d) return;
    drop_handles(sel);
    if (!sqlite3_get_autocommit(d->c.conn)) best_effort(d->c.conn, "ROLLBACK");
    d.reset();
}

bool database_open(Selector sel) { return slot(sel) != nullptr; }

bool transaction_open(Selector sel) {
    const auto& d = slot(sel);
    return d && d->depth > 0;
}

bool hold_database(Selector sel) {
    Database& d = need(sel);
    if (d.hold) return true;
    Fd fd = held::hold(d.host_file);
    // A name given to another file since the open is not this one's.
    if (!fd || held::id_of(fd.get()) != d.id) return false;
    d.hold = std::move(fd);
    return true;
}

bool held_elsewhere(std::string_view file) { return held_by_other(host_path(file)); }

void copy_database(Selector sel, std::string_view target_file, std::optional<Selector> keep_as) {
    Database& from = need(sel);
    if (keep_as && slot(*keep_as)) raise(kErrAlreadyOpen);
    if (held::id_of(host_path_for_new_file(target_file)) == from.id) raise(kErrAccessDenied);
    // Held until it is whole, kept or gone.
    auto to = make_file(target_file);
    SalvageBudget budget(from);
    try {
        ReadTransaction still(from.c.conn);
        exec(*to, "BEGIN IMMEDIATE");
        std::set<std::int64_t> copied;
        copy_records(from, *to, copied);
        at_step("records copied");
        copy_trees(from, *to, copied);
        exec(*to, "COMMIT");
    } catch (const RtError&) {
        remove_held(*to);
        throw;
    }
    if (keep_as) slot(*keep_as) = std::move(to);
}

// A file about to be replaced, when there is one, must be an ordinary file
// that neither this program has open nor another program holds.
void check_replaceable(const std::string& host) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode)) raise(kErrAccessDenied);
    if (is_open_file(host)) raise(kErrSharingViolation);
    if (held_by_other(host)) raise(kErrLockViolation);
}

// Whether the name is that of the file the selector has open and holds,
// outside a transaction, and no other selector has it open.
bool names_own_held_file(const std::string& host, Selector sel) {
    const Database* own = slot(sel).get();
    if (!own || !own->hold || own->depth > 0 || !sqlite3_get_autocommit(own->c.conn) ||
        !held::names(host, own->hold.get()))
        return false;
    for (const auto& d : g_open)
        if (d && d.get() != own && d->id == own->id) return false;
    return true;
}

void close_database_as(Selector sel, std::string_view file, std::optional<Selector> in_place_of) {
    Database& d = need(sel);
    if (d.depth > 0 || !sqlite3_get_autocommit(d.c.conn)) raise(kErrNotInTransaction);
    std::string dst = host_path_for_new_file(file);
    held::Placing placing = kDatabasePlacing;
    if (in_place_of && *in_place_of != sel && names_own_held_file(dst, *in_place_of))
        placing.held_old = slot(*in_place_of)->hold.get();
    else
        check_replaceable(dst);
    if (!hold_database(sel)) raise(kErrLockViolation);
    held::place_file(d.host_file, d.hold.get(), dst, placing);
    close_database(sel);
    if (in_place_of) close_database(*in_place_of);
}

void discard_database(Selector sel) {
    // Unnamed while still held; then closed.
    if (database_open(sel)) trap([&] {
            if (hold_database(sel)) remove_held(*slot(sel));
        });
    close_database(sel);
}

NameState name_state(Selector sel) {
    Database& d = need(sel);
    if (d.kept && d.kept->replaced) return NameState::taken;
    struct stat st {};
    if (::stat(d.host_file.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? NameState::gone : NameState::kept;
    return held::id_of(d.host_file) == d.id ? NameState::kept : NameState::taken;
}

void restore_name(Selector sel) {
    Database& d = need(sel);
    if (d.depth > 0 || !sqlite3_get_autocommit(d.c.conn)) raise(kErrNotInTransaction);
    if (!d.hold) raise(kErrAccessDenied);
    if (d.kept && d.kept->replaced) raise(kErrLockViolation);
    const std::string host = d.host_file;
    // No transaction is open: the file's bytes are a whole state of it, and
    // nobody else writes a file that has no name.
    held::Placing placing = kDatabasePlacing;
    placing.only_free = true;
    auto fresh = database_at(host, held::copy_over(d.hold.get(), host, host, placing));
    try {
        connect(*fresh, SQLITE_OPEN_READWRITE);
    } catch (const RtError&) {
        remove_held(*fresh);  // the order stays in the file held
        throw;
    }
    best_effort(fresh->c.conn, durable_commits(*fresh));
    fresh->mark_damage = d.mark_damage;
    if (auto id = held::id_of(fresh->hold.get())) fresh->id = *id;
    // The same pages under the same generation: the index handles hold.
    fresh->generation = d.generation;
    fresh->kept = std::move(d.kept);
    slot(sel) = std::move(fresh);
}

namespace {

// Whether the held file holds what this program last stored or read there.
bool own_content(Database& d) {
    auto head = file_header(d);
    if (!head || !header_of_ours(*head)) return false;
    // Under an unchanged header SQLite keeps the pages it read: the mark is
    // read from the file. The read plays back a journal of a commit of ours
    // that a failure cut short, and so puts the file's header back.
    sqlite3_db_release_memory(d.c.conn);
    std::optional<std::int64_t> mark;
    int rc;
    {
        Raw get(d.c.conn, kSql[kGetMark]);
        rc = get.ok() ? get.step() : get.rc();
        if (rc == SQLITE_ROW) mark = sqlite3_column_int64(get.get(), 0);
    }
    if (is_busy(rc)) raise(kErrSharingViolation);
    head = file_header(d);
    if (!head || header_mark(*head) != d.kept->header) return false;
    // Damage under the header this program left is its own file's, which
    // the next statement meets as such.
    const int kind = rc & 0xFF;
    if (kind == SQLITE_CORRUPT || kind == SQLITE_NOTADB || kind == SQLITE_IOERR) return true;
    return (rc == SQLITE_ROW || rc == SQLITE_DONE) && mark == d.kept->file_mark;
}

}  // namespace

bool content_kept(Selector sel) {
    Database& d = need(sel);
    if (!d.kept) return true;
    if (d.kept->replaced) return false;
    // Inside a transaction the file is locked for this program.
    if (d.depth > 0 || !sqlite3_get_autocommit(d.c.conn)) return true;
    if (own_content(d)) return true;
    // Another content: the file is let be, and the copy is read from now on.
    d.kept->copy.swap(d.c);
    d.kept->copy.close();
    d.kept->replaced = true;
    d.invalid = false;  // damage met in the other content is not the copy's
    return false;
}

Unwritable unwritable(Selector sel) {
    Database& d = need(sel);
    Unwritable out;
    for (const std::string& path : {d.host_file, held::folder_of(d.host_file)}) {
        const bool file = path == d.host_file;
        if (::access(path.c_str(), file ? W_OK : W_OK | X_OK) == 0) continue;
        if (errno != EACCES && errno != EPERM && errno != EROFS) raise_file_error(errno, path);
        // On a file system mounted read only the folder is the cause,
        // whatever the file's permissions.
        (file && errno != EROFS ? out.file : out.folder) = true;
    }
    return out;
}

void remove_stale_journal(Selector sel) {
    Database& d = need(sel);
    if (!d.hold || d.depth > 0 || !sqlite3_get_autocommit(d.c.conn)) return;
    const std::string journal = d.host_file + std::string(kJournal);
    struct stat st {};
    if (::stat(journal.c_str(), &st) != 0) return;
    // Under a write lock no other connection is inside a transaction, and
    // SQLite has played back a journal it took for a hot one: what is left
    // is no journal of a transaction.
    if (sqlite3_exec(d.c.conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    if (sqlite3_exec(d.c.conn, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
        ::unlink(journal.c_str());
    best_effort(d.c.conn, "ROLLBACK");
}

void copy_database_file(std::string_view from, std::string_view to) {
    std::string src = host_path(from);
    std::string dst = host_path_for_new_file(to);
    check_replaceable(dst);
    struct stat st {};
    // The source is read through this descriptor, closed only after the
    // connection: closing a descriptor of the file would drop its lock.
    Fd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in) raise_file_error(errno, src);
    if (::fstat(in.get(), &st) != 0) raise_file_error(errno, src);
    if (!S_ISREG(st.st_mode)) raise(kErrAccessDenied);
    auto d = database_at(src);
    connect(*d, SQLITE_OPEN_READWRITE);
    ReadTransaction still(d->c.conn);
    // The lock is the named file's: the one read must still be it.
    if (!held::names(src, in.get())) raise(kErrSharingViolation);
    // The copy takes the place of the target with its journal, which would
    // else be played into it.
    held::copy_over(in.get(), src, dst, kDatabasePlacing);
}

void delete_database(std::string_view file) {
    std::string host = host_path(file);
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) raise_file_error(errno, host);
    if (S_ISDIR(st.st_mode)) raise(kErrAccessDenied);
    if (is_open_file(host)) raise(kErrSharingViolation);
    // Unlinked while held, so that it is no other program's file.
    Fd hold = held::hold(host);
    if (!hold) raise(kErrLockViolation);
    if (!held::unlink_held(host, hold.get())) raise(kErrLockViolation);
    const std::string journal = host + std::string(kJournal);
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) raise_file_error(errno, journal);
    // Deleted is deleted after a power cut too.
    held::sync_folder_of(host);
}

void replace_database(std::string_view from, std::string_view to) {
    std::string src = host_path(from);
    std::string dst = host_path_for_new_file(to);
    struct stat st {};
    if (::stat(src.c_str(), &st) != 0) raise_file_error(errno, src);
    if (!S_ISREG(st.st_mode)) raise(kErrAccessDenied);
    if (::stat(dst.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) raise(kErrAccessDenied);
    if (is_open_file(src) || is_open_file(dst)) raise(kErrSharingViolation);
    if (held_by_other(src) || held_by_other(dst)) raise(kErrLockViolation);
    Fd hold = held::hold(src);
    if (!hold) raise(kErrLockViolation);
    held::place_file(src, hold.get(), dst, kDatabasePlacing);
}

// --- Chains and records ---

RecordRef append_record(Selector sel, std::string_view chain, const Term& record) {
    Database& d = writable(sel);
    std::string data = encode_term(record);
    Stmt s(d, kAppend);
    s.blob(1, chain).blob(2, data).run();
    return to_ref(sqlite3_last_insert_rowid(d.c.conn));
}

std::optional<RecordRef> first_record(Selector sel, std::string_view chain) {
    Stmt s(need(sel), kFirstRecord);
    s.blob(1, chain);
    if (!s.step()) return std::nullopt;
    return to_ref(s.col_num(0));
}

std::optional<RecordRef> next_record(Selector sel, std::string_view chain, RecordRef after) {
    Stmt s(need(sel), kNextRecord);
    s.blob(1, chain).num(2, after.value);
    if (!s.step()) return std::nullopt;
    return to_ref(s.col_num(0));
}

std::vector<std::string> chain_names(Selector sel) {
    Database& d = need(sel);
    std::vector<std::string> names;
    {
        Stmt s(d, kFirstChain);
        if (!s.step()) return names;
        names.push_back(s.col_blob(0));
    }
    for (;;) {
        Stmt s(d, kNextChain);
        s.blob(1, names.back());
        if (!s.step()) return names;
        // The search trusts the index's order: in a damaged one the next
        // name can come back again, and the names would never end.
        if (s.col_view(0) <= std::string_view(names.back())) {
            mark_invalid(d);
            raise(kErrMarkedInvalid);
        }
        names.push_back(s.col_blob(0));
    }
}

std::vector<StoredRecord> chain_records(Selector sel, std::string_view chain) {
    std::vector<StoredRecord> out;
    each_chain_record(sel, chain, [&](RecordRef ref, std::string_view bytes) { out.push_back({ref, decode_term(bytes)}); });
    return out;
}

void each_chain_record(Selector sel, std::string_view chain,
                       const std::function<void(RecordRef ref, std::string_view bytes)>& each) {
    Stmt s(need(sel), kChainRecords);
    s.blob(1, chain);
    while (s.step()) each(to_ref(s.col_num(0)), s.col_view(1));
}

Term fetch_record(Selector sel, RecordRef ref) {
    Database& d = need(sel);
    std::string data;
    {
        Stmt s(d, kFetch);
        s.num(1, ref.value);
        if (!s.step()) raise(kErrNoSuchRecord);
        data = s.col_blob(0);
    }
    return decode_term(data);
}

void replace_record(Selector sel, RecordRef ref, const Term& record) {
    Database& d = writable(sel);
    std::string data = encode_term(record);
    Stmt s(d, kReplace);
    s.num(1, ref.value).blob(2, data).run();
    if (s.changes() == 0) raise(kErrNoSuchRecord);
}

void delete_record(Selector sel, RecordRef ref) {
    Database& d = writable(sel);
    Stmt s(d, kDeleteRecord);
    s.num(1, ref.value).run();
    if (s.changes() == 0) raise(kErrNoSuchRecord);
}

bool delete_chain(Selector sel, std::string_view chain) {
    Database& d = writable(sel);
    Stmt s(d, kDeleteChain);
    s.blob(1, chain).run();
    return s.changes() > 0;
}

// --- Indexes ---

IndexHandle create_index(Selector sel, std::string_view name, int key_length, int node_order) {
    Database& d = writable(sel);
    if (key_length < 1 || key_length > 255 || node_order < 1) raise(kErrBadHandle);
    {
        Stmt s(d, kTreeByName);
        s.blob(1, name);
        if (s.step()) raise(kErrIndexExists);
    }
    Stmt s(d, kCreateTree);
    s.blob(1, name).num(2, key_length).num(3, node_order).run();
    return new_handle(sel, d, sqlite3_last_insert_rowid(d.c.conn), key_length);
}

IndexHandle open_index(Selector sel, std::string_view name) {
    Database& d = need(sel);
    Stmt s(d, kTreeByName);
    s.blob(1, name);
    if (!s.step()) raise(kErrNoSuchIndex);
    return new_handle(sel, d, s.col_num(0), static_cast<int>(s.col_num(1)));
}

void close_index(IndexHandle h) { g_handles.erase(h.value); }

void delete_index(Selector sel, std::string_view name) {
    Database& d = writable(sel);
    std::int64_t tree;
    {
        Stmt s(d, kTreeByName);
        s.blob(1, name);
        if (!s.step()) raise(kErrNoSuchIndex);
        tree = s.col_num(0);
    }
    Step step(d);
    Stmt(d, kDeleteTreeKeys).num(1, tree).run();
    Stmt(d, kDeleteTree).num(1, tree).run();
    step.done();
    for (auto it = g_handles.begin(); it != g_handles.end();)
        it = (it->second.sel == sel && it->second.tree == tree) ? g_handles.erase(it) : std::next(it);
}

int key_length(IndexHandle h) { return handle_state(h).key_length; }

void insert_key(IndexHandle h, std::string_view key, RecordRef ref) {
    IndexState& st = handle_state(h);
    Database& d = writable(st.sel);
    Stmt s(d, kInsertKey);
    s.num(1, st.tree).blob(2, key.substr(0, static_cast<std::size_t>(st.key_length))).num(3, ref.value).run();
}

bool delete_key(IndexHandle h, std::string_view key, RecordRef ref) {
    IndexState& st = handle_state(h);
    Database& d = writable(st.sel);
    Stmt s(d, kDeleteKey);
    s.num(1, st.tree).blob(2, key.substr(0, static_cast<std::size_t>(st.key_length))).num(3, ref.value).run();
    return s.changes() > 0;
}

std::optional<RecordRef> find_key(IndexHandle h, std::string_view key) {
    IndexState& st = handle_state(h);
    std::string k = cut(key, st.key_length);
    Stmt s(need(st.sel), kFindKey);
    s.num(1, st.tree).blob(2, k);
    if (!s.step()) return std::nullopt;
    RecordRef ref = to_ref(s.col_num(0));
    st.pos = KeyEntry{std::move(k), ref};
    return ref;
}

std::optional<KeyEntry> first_key(IndexHandle h) {
    IndexState& st = handle_state(h);
    Stmt s(need(st.sel), kFirstKey);
    s.num(1, st.tree);
    auto e = key_row(s);
    if (e) st.pos = e;
    return e;
}

std::optional<KeyEntry> next_key(IndexHandle h) {
    IndexState& st = handle_state(h);
    if (!st.pos) return std::nullopt;
    Stmt s(need(st.sel), kNextKey);
    s.num(1, st.tree).blob(2, st.pos->key).num(3, st.pos->ref.value);
    auto e = key_row(s);
    if (e) st.pos = e;
    return e;
}

std::optional<KeyEntry> current_key(IndexHandle h) {
    IndexState& st = handle_state(h);
    if (!st.pos) return std::nullopt;
    Stmt s(need(st.sel), kHasKey);
    s.num(1, st.tree).blob(2, st.pos->key).num(3, st.pos->ref.value);
    if (!s.step()) return std::nullopt;
    return st.pos;
}

std::vector<KeyedRecord> index_records(IndexHandle h) {
    return index_records(h, [](std::string_view) { return true; });
}

std::vector<KeyedRecord> index_records(IndexHandle h, const std::function<bool(std::string_view key)>& wanted) {
    std::vector<KeyedRecord> out;
    each_index_record(h, [&](std::string_view key, RecordRef ref, std::string_view bytes) {
        if (wanted(key)) out.push_back({std::string(key), ref, decode_term(bytes)});
    });
    return out;
}

void each_index_record(IndexHandle h,
                       const std::function<void(std::string_view key, RecordRef ref, std::string_view bytes)>& each) {
    IndexState& st = handle_state(h);
    Stmt s(need(st.sel), kTreeRecords);
    s.num(1, st.tree);
    while (s.step()) each(s.col_view(0), to_ref(s.col_num(1)), s.col_view(2));
}

std::vector<IndexSize> index_sizes(Selector sel) {
    std::vector<IndexSize> out;
    Stmt s(need(sel), kTreeSizes);
    while (s.step()) out.push_back({s.col_blob(0), static_cast<long>(s.col_num(1)), static_cast<long>(s.col_num(2))});
    return out;
}

long key_count(IndexHandle h) {
    IndexState& st = handle_state(h);
    Stmt s(need(st.sel), kCountKeys);
    s.num(1, st.tree);
    s.step();
    return static_cast<long>(s.col_num(0));
}

// --- Transactions ---

Transaction::Transaction(Selector sel) : sel_(sel) {
    Database& d = need(sel);
    if (d.invalid && !d.salvage) raise(kErrMarkedInvalid);
    if (d.depth == 0) {
        exec(d, "BEGIN IMMEDIATE");
        d.doomed = false;
        d.changes_at_begin = sqlite3_total_changes64(d.c.conn);
    }
    ++d.depth;
    generation_ = d.generation;
}

Transaction::~Transaction() {
    auto& d = slot(sel_);
    if (!d || d->generation != generation_) return;
    if (!done_ && !d->doomed) {
        if (!sqlite3_get_autocommit(d->c.conn) &&
            sqlite3_exec(d->c.conn, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
            d->invalid = true;  // a write that could not be undone
        copy_follows(*d);
        if (d->depth > 1) d->doomed = true;
    }
    if (--d->depth == 0) d->doomed = false;
}

void Transaction::commit() {
    auto& slot_db = slot(sel_);
    if (!slot_db || slot_db->generation != generation_ || done_) raise(kErrNotInTransaction);
    Database& d = *slot_db;
    if (d.doomed) raise(kErrNotInTransaction);
    if (d.depth == 1) {
        // The first commit of this run that changes a kept file marks it.
        const bool marking = d.kept && following_copy(d) && d.kept->file_mark != d.kept->run_mark &&
                             sqlite3_total_changes64(d.c.conn) != d.changes_at_begin;
        if (marking) Stmt(d, kPutMark).num(1, d.kept->run_mark).run();
        at_step("commit");
        int rc = sqlite3_exec(d.c.conn, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            int code = code_of(&d, d.c.conn, rc);
            best_effort(d, "ROLLBACK");
            d.doomed = true;
            raise(code);
        }
        if (sqlite3* copy = following_copy(d)) {
            best_effort(copy, "COMMIT");
            if (marking) d.kept->file_mark = d.kept->run_mark;
            note_header(d);
        }
        at_step("committed");
    }
    done_ = true;
}

Reading::Reading(Selector sel) : sel_(sel) {
    Database& d = need(sel);
    if (d.depth > 0 || !sqlite3_get_autocommit(d.c.conn)) return;
    generation_ = d.generation;
    // The shared lock comes with the first read, whose statement raises
    // 7032 when another program keeps the file locked past the wait.
    exec(d, "BEGIN");
    open_ = true;
}

Reading::~Reading() {
    auto& d = slot(sel_);
    if (!open_ || !d || d->generation != generation_ || d->depth > 0) return;
    // Nothing was written: the end of the read gives up its lock, and ends
    // the read begun on a kept file's copy too.
    if (!sqlite3_get_autocommit(d->c.conn)) best_effort(*d, "ROLLBACK");
}

void set_step_hook(std::function<void(std::string_view step)> hook) { step_hook() = std::move(hook); }

}  // namespace rt::db

namespace rt::detail {

void at_step(std::string_view step) {
    if (db::step_hook()) db::step_hook()(step);
}

}  // namespace rt::detail
