// The help database: topic texts, help files and the topic list; and the
// shipped "ZUVO.HLP", which must answer every item of the kit's menus.
#include <sstream>

#include "catalog_store/tests/store_fixture.h"
#include "runtime/database.h"

namespace cs::test {
namespace {

using namespace rt::db;

// Fixture that builds small help databases in the test's own folder. write_help makes the file and
// closes it again; open_help goes on to open it as a caller of the store would, through
// set_help_location and open_help_db.
class HelpDb : public StoreTest {
protected:
    // A help database with these entries.
    void write_help(const std::string& file, const std::vector<std::pair<std::string, rt::Term>>& topics) {
        create_database(Selector::hyperhelp, path(file));
        IndexHandle h = create_index(Selector::hyperhelp, "help", 48, 4);
        // append_record puts the entry in the chain "help" and gives back its reference; the key
        // in the index of the same name leads to that reference, so the record must exist before
        // its key.
        for (const auto& [key, entry] : topics) insert_key(h, key, append_record(Selector::hyperhelp, "help", entry));
        close_database(Selector::hyperhelp);
    }
    void open_help(const std::vector<std::pair<std::string, rt::Term>>& topics) {
        write_help("ZUVO.HLP", topics);
        // The place has to be recorded first: without it open_help_db gives false, as the opening
        // test below shows.
        set_help_location(kInFile);
        ASSERT_TRUE(open_help_db("ZUVO.HLP"));
    }
};

TEST_F(HelpDb, TopicsGiveTheirTextOrTheirFile) {
    // The literal is split after \x1A because a hex escape takes every hex digit that follows, and
    // the a and f of "after" are such digits. The byte ends the text: what stands behind it must
    // not appear in the topic.
    zuvo_test::write_file(path("TITLE.HLP"), "TITLE\n\nType the title.\n\x1A" "after the end");
    zuvo_test::write_file(path("CUT.HLP"), std::string("before\x1A" "after"));
    // The entry for CUT.HLP names its file in lower case, so the lookup has to reach a file that
    // was written in capitals.
    open_help({{"Create", rt::HelpStr{"Line one\nLine two\n"}},
               {"TITLE.HLP", rt::HelpFile{"TITLE.HLP"}},
               {"CUT.HLP", rt::HelpFile{"cut.hlp"}},
               {"GONE.HLP", rt::HelpFile{"GONE.HLP"}},
               {"Up", rt::HelpFile{"..\\ZUVO.CFG"}},
               {"Abs", rt::HelpFile{"/etc/passwd"}},
               {"Drive", rt::HelpFile{"A:NOTES.TXT"}}});
    EXPECT_EQ(help_text("Create"), "Line one\nLine two\n");
    EXPECT_EQ(help_text("TITLE.HLP"), "TITLE\n\nType the title.\n");
    EXPECT_EQ(help_text("CUT.HLP"), "before");
    // Topic keys must match in case. A topic that does not exist is a plain nothing with no
    // report; a topic whose file is missing, as GONE.HLP below, is reported.
    EXPECT_FALSE(help_text("create"));
    EXPECT_TRUE(reported().empty());
    EXPECT_FALSE(help_text("GONE.HLP"));
    EXPECT_EQ(reported(), std::vector<int>{rt::kErrFileNotFound});
    // Names that lead out of the folder, by a parent step, a root or a drive, are refused with a
    // code of their own. The expected list holds one code each time, so reported() must empty the
    // list it returns.
    for (const char* topic : {"Up", "Abs", "Drive"}) {
        EXPECT_FALSE(help_text(topic)) << topic;
        EXPECT_EQ(reported(), std::vector<int>{kErrHelpFileName}) << topic;
    }
}

TEST_F(HelpDb, TopicListIsSortedWithoutRegardToCase) {
    // Plain byte order would give A, C, b, since capitals come before small letters in ASCII.
    open_help({{"b", rt::HelpStr{"x"}}, {"A", rt::HelpStr{"x"}}, {"C", rt::HelpStr{"x"}}});
    EXPECT_EQ(help_topic_list(), (std::vector<std::string>{"A", "b", "C"}));
}

TEST_F(HelpDb, AnEmptyIndexHasNoTopicList) {
    open_help({});
    EXPECT_FALSE(help_topic_list());
}

TEST_F(HelpDb, OpeningFailsWithAReportWhenTheFileCannotBeUsed) {
    EXPECT_FALSE(help_text("Create"));
    EXPECT_FALSE(help_topic_list());
    EXPECT_FALSE(open_help_db("ZUVO.HLP"));  // no place recorded
    set_help_location("in_memory");
    EXPECT_FALSE(open_help_db("ZUVO.HLP"));
    EXPECT_TRUE(reported().empty());
    set_help_location(kInFile);
    EXPECT_FALSE(open_help_db("ZUVO.HLP"));
    EXPECT_EQ(reported(), std::vector<int>{rt::kErrFileNotFound});

    create_database(Selector::hyperhelp, path("ZUVO.HLP"));  // no index "help"
    close_database(Selector::hyperhelp);
    EXPECT_FALSE(open_help_db("ZUVO.HLP"));
    EXPECT_EQ(reported(), std::vector<int>{kErrNoSuchIndex});

    // An open refused for its missing index must not count as open, or the next open_help_db would
    // not succeed. The one after that is refused, and the database opened first stays usable.
    write_help("ZUVO.HLP", {{"A", rt::HelpStr{"x"}}});
    ASSERT_TRUE(open_help_db("ZUVO.HLP"));
    EXPECT_FALSE(open_help_db("ZUVO.HLP"));
    EXPECT_EQ(reported(), std::vector<int>{kErrAlreadyOpen});
    EXPECT_EQ(help_text("A"), "x");
}

// The shipped help, read from the program folder as the kit reads it.
const std::vector<std::string> kMenuItems = {
    "File",      "sYstem",     "Catalog",       "Invoicing",       "Master",   "Quit",     "Create",
    "oPen",      "cLose",      "Delete",        "cOpy",            "Colors",   "Keyboard", "Title",
    "Categories", "Product Entry", "Revise\\Organize", "News",     "Letter Head", "Footer", "Tax",
    "Shipping",  "Payment",    "Directory",     "drive A:",        "drive B:", "Window",   "Menu",
    "Screen",    "Frame",      "Highlight",     "Menu bar",        "WordStar", "Multimate", "Sprint",
};
const std::vector<std::string> kHelpFiles = {"HELP.HLP",    "TITLE.HLP",  "CATEGORY.HLP", "NEWS.HLP",
                                             "PRODUCT.HLP", "REVISE.HLP", "LETTER.HLP",   "FOOTER.HLP",
                                             "TAX.HLP",     "SHIPPING.HLP", "PAYMENT.HLP"};

TEST_F(HelpDb, TheShippedHelpAnswersEveryMenuItemAndNamesItsFiles) {
    rt::set_current_directory(ZUVO_DIST_DIR);
    set_help_location(kInFile);
    ASSERT_TRUE(open_help_db("ZUVO.HLP"));
    // A text fits the help window (18 rows of 78 columns, the last row
    // first taken by its message) and the editors' help file window (74
    // columns), so that nothing is wrapped or hidden.
    auto expect_fits = [](const std::string& name, const std::string& text) {
        std::istringstream lines(text);
        std::string line;
        int rows = 0;
        // getline does not count an empty row after a final newline: "a\nb\n" is two rows.
        while (std::getline(lines, line)) {
            ++rows;
            EXPECT_LE(line.size(), 74u) << name << ": " << line;
        }
        EXPECT_LE(rows, 17) << name;
    };
    for (const auto& item : kMenuItems) {
        auto text = help_text(item);
        ASSERT_TRUE(text) << item;
        EXPECT_GT(text->size(), 40u) << item;
        expect_fits(item, *text);
    }
    for (const auto& file : kHelpFiles) {
        auto text = help_text(file);
        ASSERT_TRUE(text) << file;
        // Compared with the file as it stands, so a text cut short at an end mark fails here.
        EXPECT_EQ(*text, zuvo_test::read_file(std::string(ZUVO_DIST_DIR) + "/" + file)) << file;
        expect_fits(file, *text);
    }
    EXPECT_TRUE(rt::file_exists("ZUVO.HPH"));
    auto topics = help_topic_list();
    ASSERT_TRUE(topics);
    // 35 menu items and 11 files make 46 topics. Since each was found above, a larger count means
    // a topic that neither list names.
    EXPECT_EQ(topics->size(), kMenuItems.size() + kHelpFiles.size());
    EXPECT_TRUE(reported().empty());
}

}  // namespace
}  // namespace cs::test
