// The kit when its files cannot grow and when a build is slow: a file size
// limit is a full disk, and the please-wait window shows while a build runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "catalog_store/catalog_db/catalog_db.h"
#include "tests/e2e/kit_session.h"

namespace {

using zuvo_test::TmuxSession;

class KitReliability : public zuvo_test::KitSession {
protected:
    // The kit started by a shell command line of its own.
    void start_with(const std::string& shell_prefix) {
        session = std::make_unique<TmuxSession>(
            shell_prefix + " ./ZUVO 2>" + zuvo_test::shell_quote(dir.str() + "/err.txt"), dir.str());
        ASSERT_TRUE(session->wait_for(zuvo_test::kReady)) << session->screen_text();
    }
};

TEST_F(KitReliability, AFileSizeLimitIsAFullDiskAndTheKitGoesOn) {
    // 8 KB in sh's blocks of 512 bytes or 16 KB in bash's of 1024: less than
    // a new catalog needs, more than the settings file.
    start_with("ulimit -f 16;");
    step({"f", "c"}, "File Name");
    t().type("shop");
    step({"Enter"}, "Not enough disk space.");
    escape("Not enough disk space.");
    escape("File Name");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "SHOP.DBA"));
    escape("cLose");
    quit();
    EXPECT_EQ(file("err.txt"), "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "SHOP.DBA"));
}

TEST_F(KitReliability, ThePleaseWaitWindowShowsWhileABuildRuns) {
    {
        const auto here = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        cs::set_file_location(cs::kInFile);
        bool made = cs::create_catalog_db("SHOP");
        for (const char* key : {"Title", "News", "Letter Head", "Payment"})
            made = made && cs::set_catalog_setting(key, "Some text");
        cs::close_catalog_db();
        std::filesystem::current_path(here);
        ASSERT_TRUE(made);
    }
    // The catalog program is a named pipe: the build waits on it until the
    // test writes the program.
    const std::string program = dir.str() + "/ZUVO.PRG";
    std::filesystem::remove(program);
    ASSERT_EQ(::mkfifo(program.c_str(), 0755), 0);
    start();
    step({"f", "p"}, "SHOP");
    step({"Enter"}, "Active File : SHOP");
    escape("cLose");
    step({"m", "d"}, "Directory:");
    t().type("OUT");
    t().keys({"Enter"});
    EXPECT_TRUE(t().wait_for("Please wait")) << t().screen_text();

    // Once the build reads the pipe, the test lets it go on; a pipe is no
    // program to copy, so the build fails and leaves nothing behind.
    int fd = -1;
    for (int i = 0; i < 100 && fd < 0; ++i) {
        fd = ::open(program.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(t().wait_for("Error No : 7005")) << t().screen_text();
    ASSERT_TRUE(t().wait_gone("Please wait")) << t().screen_text();
    escape("Error No : 7005");
    escape("Directory:");
    escape("│Directory");
    quit();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "OUT"));
}

}  // namespace
