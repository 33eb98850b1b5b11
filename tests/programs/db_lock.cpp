// A second program on a database file, for the tests: it holds a lock on
// the file as another program would, an SQLite shell after "BEGIN
// EXCLUSIVE;" and a SELECT (exclusive: nobody else reads or writes) or a
// backup tool reading it (shared: nobody else writes). It prints "held"
// once it has the lock and keeps it until its standard input ends, then
// prints "released". With "write", it runs the SQL in one transaction
// without waiting for a lock and prints "written", or "busy" when another
// program's lock stood in its way.
//   zuvo_db_lock FILE exclusive|shared
//   zuvo_db_lock FILE write SQL
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

int fail(sqlite3* db, const char* what) {
    std::printf("failed: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
    std::fflush(stdout);
    sqlite3_close(db);
    return 1;
}

// Runs the SQL in one transaction, waiting for nobody.
int write(sqlite3* db, const char* sql) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if ((rc & 0xFF) == SQLITE_BUSY) {
        std::printf("busy\n");
        sqlite3_close(db);
        return 0;
    }
    if (rc != SQLITE_OK) return fail(db, "write");
    std::printf("written\n");
    sqlite3_close(db);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool writing = argc == 4 && std::strcmp(argv[2], "write") == 0;
    if (!writing && (argc != 3 || (std::strcmp(argv[2], "exclusive") != 0 && std::strcmp(argv[2], "shared") != 0))) {
        std::fprintf(stderr, "usage: %s FILE exclusive|shared, or %s FILE write SQL\n", argv[0], argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return fail(db, "open");
    if (writing) return write(db, argv[3]);
    // The program under test may hold the file for a moment.
    sqlite3_busy_timeout(db, 10000);
    const bool exclusive = std::strcmp(argv[2], "exclusive") == 0;
    if (sqlite3_exec(db, exclusive ? "BEGIN EXCLUSIVE" : "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db, "begin");
    // A statement in progress keeps a shared lock, as a reader that has not
    // finished does.
    sqlite3_stmt* reading = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM sqlite_master", -1, &reading, nullptr) != SQLITE_OK ||
        sqlite3_step(reading) != SQLITE_ROW)
        return fail(db, "select");
    std::printf("held\n");
    std::fflush(stdout);
    char buf[64];
    while (::read(0, buf, sizeof buf) > 0) {
    }
    sqlite3_finalize(reading);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
