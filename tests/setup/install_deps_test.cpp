// scripts/install-deps decides what to install from what dpkg reports; here
// dpkg-query, apt-get, sudo and id are stand-ins that write down how they
// were called, so the decision is seen without touching the system.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

namespace zuvo_test {
namespace {

namespace fs = std::filesystem;

const std::string kScript = std::string(ZUVO_SOURCE_DIR) + "/scripts/install-deps";

// Each stand-in records "name args" in $CALLS (dpkg-query only the
// packages asked about). dpkg-query reports the
// packages named in $INSTALLED ("*": all) as installed; id says $UID_IS;
// apt-get ends with $APT_STATUS.
const std::vector<std::pair<std::string, std::string>> kStandIns = {
    {"dpkg-query",
     "asked=()\nst=0\nfor p in \"$@\"; do\n  case $p in -*) continue ;; esac\n  asked+=(\"$p\")\n"
     "  if [ \"$INSTALLED\" = '*' ] || [[ \" $INSTALLED \" == *\" $p \"* ]]; then echo \"$p installed\"\n"
     "  else echo \"dpkg-query: no packages found matching $p\" >&2; st=1; fi\ndone\n"
     "echo \"dpkg-query ${asked[*]}\" >> \"$CALLS\"\nexit $st\n"},
    {"id", "echo \"${UID_IS:-0}\"\n"},
    {"sudo", "echo \"sudo $*\" >> \"$CALLS\"\nexec \"$@\"\n"},
    {"apt-get", "echo \"apt-get $*\" >> \"$CALLS\"\nexit ${APT_STATUS:-0}\n"},
    {"env", "echo \"env $*\" >> \"$CALLS\"\nwhile [[ $1 == *=* ]]; do export \"$1\"; shift; done\nexec \"$@\"\n"},
};

struct Outcome {
    int status = -1;
    std::string said;                // stdout and stderr
    std::vector<std::string> calls;  // of the stand-ins, in order
};

class InstallDeps : public ::testing::Test {
protected:
    // The stand-ins, all but those left out; `tools` are empty programs
    // standing for the commands a group needs.
    void stand_in(const std::set<std::string>& left_out, const std::vector<std::string>& tools = {}) {
        fs::create_directories(bin());
        for (const auto& [name, body] : kStandIns)
            if (!left_out.count(name)) program(name, body);
        for (const auto& name : tools) program(name, "exit 0\n");
    }

    Outcome run(const std::string& groups, const std::string& installed, int uid = 0, int apt_status = 0) {
        const std::string calls = (dir.path() / "calls.log").string();
        fs::remove(calls);
        Outcome r;
        r.said = run_command("/usr/bin/env -i PATH=" + shell_quote(bin().string()) + " CALLS=" + shell_quote(calls) +
                                 " INSTALLED=" + shell_quote(installed) + " UID_IS=" + std::to_string(uid) +
                                 " APT_STATUS=" + std::to_string(apt_status) + " /bin/bash " + shell_quote(kScript) +
                                 " " + groups + " 2>&1",
                             &r.status);
        std::ifstream in(calls);
        for (std::string line; std::getline(in, line);) r.calls.push_back(line);
        return r;
    }

    // The packages the script asked dpkg about.
    std::vector<std::string> asked(const std::string& groups) {
        Outcome r = run(groups, "*");
        EXPECT_EQ(r.status, 0) << r.said;
        std::vector<std::string> out;
        for (const auto& call : r.calls) {
            std::istringstream words(call);
            std::string w;
            words >> w;
            if (w == "dpkg-query")
                while (words >> w) out.push_back(w);
        }
        return out;
    }

    fs::path bin() const { return dir.path() / "bin"; }
    TempDir dir;

private:
    void program(const std::string& name, const std::string& body) {
        write_file(bin() / name, "#!/bin/bash\n" + body);
        fs::permissions(bin() / name, fs::perms::owner_all);
    }
};

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST_F(InstallDeps, InstallsOnlyWhatDpkgReportsMissing) {
    stand_in({});
    auto build = asked("build"), tests = asked("build test"), ci = asked("ci");
    ASSERT_FALSE(build.empty());
    const std::string test_only = "tmux libfaketime";
    for (const auto& p : {"tmux", "libfaketime"}) {
        EXPECT_EQ(std::count(build.begin(), build.end(), p), 0) << p;
        EXPECT_EQ(std::count(tests.begin(), tests.end(), p), 1) << p;
    }
    for (const auto& p : tests) EXPECT_EQ(std::count(ci.begin(), ci.end(), p), 1) << p;

    std::string all_but_test_only;
    for (const auto& p : ci)
        if (p != "tmux" && p != "libfaketime") all_but_test_only += p + " ";

    // Everything there: nothing said, nothing run.
    Outcome r = run("build test", "*");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.said, "");
    ASSERT_EQ(r.calls.size(), 1u) << joined(r.calls);

    // Only the building packages asked for: what the tests need is not
    // installed.
    r = run("build", all_but_test_only);
    EXPECT_EQ(r.status, 0) << r.said;
    ASSERT_EQ(r.calls.size(), 1u) << joined(r.calls);

    // As root: the missing ones, named first, then apt-get.
    r = run("build test", all_but_test_only);
    EXPECT_EQ(r.status, 0) << r.said;
    EXPECT_NE(r.said.find("installing the missing packages: " + test_only), std::string::npos) << r.said;
    ASSERT_EQ(r.calls.size(), 4u) << joined(r.calls);
    EXPECT_EQ(r.calls[1], "apt-get update");
    EXPECT_EQ(r.calls[2], "env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends " + test_only);
    EXPECT_EQ(r.calls[3], "apt-get install -y --no-install-recommends " + test_only);

    // Not root: through sudo.
    r = run("build test", all_but_test_only, 1000);
    EXPECT_EQ(r.status, 0) << r.said;
    ASSERT_EQ(r.calls.size(), 6u) << joined(r.calls);
    EXPECT_EQ(r.calls[1], "sudo apt-get update");
    EXPECT_EQ(r.calls[3], "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends " +
                              test_only);
}

TEST_F(InstallDeps, WhereItCannotInstallItStopsNamingThePackages) {
    struct Case {
        const char* what;
        std::set<std::string> left_out;
        int uid;
        int apt_status;
        const char* reason;
    };
    const Case cases[] = {
        {"not root, no sudo", {"sudo"}, 1000, 0, "you are not root and there is no sudo"},
        {"no apt-get", {"apt-get"}, 0, 0, "there is no apt-get"},
        {"apt-get fails", {}, 0, 100, "apt-get install failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(bin());
        stand_in(c.left_out);
        Outcome r = run("build test", "build-essential cmake", c.uid, c.apt_status);
        EXPECT_EQ(r.status, 1) << r.said;
        EXPECT_NE(r.said.find(c.reason), std::string::npos) << r.said;
        EXPECT_NE(r.said.find("cannot be installed: libncurses-dev"), std::string::npos) << r.said;
        EXPECT_NE(r.said.find("tmux libfaketime"), std::string::npos) << r.said;
        EXPECT_EQ(r.said.find("build-essential"), std::string::npos) << r.said;
        int installs = 0;
        for (const auto& call : r.calls) installs += call.rfind("apt-get install", 0) == 0;
        EXPECT_EQ(installs, c.apt_status ? 1 : 0) << joined(r.calls);
    }
}

TEST_F(InstallDeps, WithoutDpkgItGoesOnWhenTheToolsAreThere) {
    stand_in({"dpkg-query"}, {"c++", "make", "cmake"});
    Outcome r = run("build", "");
    EXPECT_EQ(r.status, 0) << r.said;
    EXPECT_NE(r.said.find("this system has no dpkg: the packages are not checked"), std::string::npos) << r.said;
    EXPECT_TRUE(r.calls.empty()) << joined(r.calls);

    // The tests' tools are not there: it stops, naming the packages.
    r = run("build test", "");
    EXPECT_EQ(r.status, 1) << r.said;
    EXPECT_NE(r.said.find("tmux cannot be found"), std::string::npos) << r.said;
    EXPECT_NE(r.said.find("libfaketime"), std::string::npos) << r.said;
    EXPECT_TRUE(r.calls.empty()) << joined(r.calls);
}

// The README names the packages that the script installs.
TEST_F(InstallDeps, TheReadmeListsItsPackages) {
    stand_in({});
    const std::string readme = read_file(fs::path(ZUVO_SOURCE_DIR) / "README.md");
    for (const auto& p : asked("ci")) EXPECT_NE(readme.find("`" + p + "`"), std::string::npos) << p;
}

}  // namespace
}  // namespace zuvo_test
