// Another program holding a lock on a database file (tests/programs/
// db_lock.cpp), for as long as the object lives or until release().
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace zuvo_test {

class HeldLock {
public:
    // exclusive: nobody else reads or writes the file; shared: nobody else
    // writes it (a reader in progress).
    enum class Kind { exclusive, shared };

    // Starts the program on the file and returns once it holds the lock;
    // held() tells whether it got it.
    HeldLock(const std::filesystem::path& file, Kind kind);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool held() const { return held_; }
    // Ends the lock and waits for the program to end.
    void release();

private:
    std::string read_line();
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    bool held_ = false;
};

// Runs SQL on the file in one transaction as another program that waits
// for no lock: "written", or "busy" when a lock stood in its way.
std::string write_as_other_program(const std::filesystem::path& file, const std::string& sql);

}  // namespace zuvo_test
