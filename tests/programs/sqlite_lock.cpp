// Another program on a database file, for the tests: it keeps the file
// locked through SQLite, as the sqlite3 shell does after "BEGIN EXCLUSIVE;"
// (exclusive: no other program reads or writes it) or inside a read
// transaction (shared: no other program writes it). It writes "locked" and
// a newline once it holds the lock ("failed" when it cannot get it), and
// lets the file go when its standard input ends or gives a line.
//
//   zuvo_sqlite_lock FILE exclusive|shared
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "exclusive") != 0 && std::strcmp(argv[2], "shared") != 0)) {
        std::fprintf(stderr, "usage: %s FILE exclusive|shared\n", argv[0]);
        return 2;
    }
    sqlite3* conn = nullptr;
    bool locked = sqlite3_open_v2(argv[1], &conn, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    const char* take = std::strcmp(argv[2], "exclusive") == 0
                           ? "BEGIN EXCLUSIVE"
                           : "BEGIN; SELECT count(*) FROM sqlite_master";
    locked = locked && sqlite3_exec(conn, take, nullptr, nullptr, nullptr) == SQLITE_OK;
    std::puts(locked ? "locked" : "failed");
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
    sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(conn);
    return locked ? 0 : 1;
}
