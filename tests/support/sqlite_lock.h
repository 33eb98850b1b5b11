// Another program that keeps a database file locked through SQLite (the test
// program zuvo_sqlite_lock), from the construction until release() or the
// end of the object.
#pragma once

#include <sys/types.h>

#include <string>

namespace zuvo_test {

class SqliteLock {
public:
    // exclusive: no other program reads or writes the file (the sqlite3
    // shell after BEGIN EXCLUSIVE); shared: no other program writes it (a
    // read transaction).
    enum class Kind { exclusive, shared };
    SqliteLock(const std::string& file, Kind kind);
    ~SqliteLock();
    SqliteLock(const SqliteLock&) = delete;
    SqliteLock& operator=(const SqliteLock&) = delete;

    // Whether the program got the lock.
    bool held() const { return held_; }
    // The program lets the file go and ends.
    void release();

private:
    pid_t pid_ = -1;
    int to_program_ = -1;
    bool held_ = false;
};

}  // namespace zuvo_test
