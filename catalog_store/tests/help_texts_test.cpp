// The shipped help database: every item of the kit's menus has a topic, and
// every help file it names ships beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/database.h"
#include "runtime/files.h"

namespace {

using namespace rt::db;

const std::string kDist = ZUVO_DIST_DIR;

// The kit's menu tree: bar items, box items and list boxes.
const std::vector<std::string> kMenuItems = {
    "File", "sYstem", "Catalog", "Invoicing", "Master", "Quit",
    "Create", "oPen", "cLose", "Delete", "cOpy",
    "Colors", "Keyboard",
    "Title", "Categories", "Product Entry", "Revise\\Organize", "News",
    "Letter Head", "Footer", "Tax", "Shipping", "Payment",
    "Directory", "drive A:", "drive B:",
    "Window", "Menu", "Screen", "Frame", "Highlight", "Menu bar",
    "WordStar", "Multimate", "Sprint",
};

const std::vector<std::string> kHelpFiles = {"HELP.HLP",   "TITLE.HLP",  "CATEGORY.HLP", "NEWS.HLP",
                                             "PRODUCT.HLP", "REVISE.HLP", "LETTER.HLP",  "FOOTER.HLP",
                                             "TAX.HLP",    "SHIPPING.HLP", "PAYMENT.HLP"};

// Reads the shipped database through the runtime's database calls, not through the help calls, so
// the tests see which kind of term is stored and not just the text it leads to. Each test opens
// the file anew.
class ShippedHelp : public ::testing::Test {
protected:
    void SetUp() override {
        open_database(Selector::hyperhelp, kDist + "/ZUVO.HLP");
        index = open_index(Selector::hyperhelp, "help");
    }
    void TearDown() override { close_database(Selector::hyperhelp); }
    std::optional<rt::Term> topic(const std::string& key) {
        // The index gives a reference, and the reference the record. A missing key ends as
        // nothing, so a test can name the topic that is lacking.
        auto ref = find_key(index, key);
        if (!ref) return std::nullopt;
        return fetch_record(Selector::hyperhelp, *ref);
    }
    // Belongs to the database opened in SetUp, so it is of use only until TearDown closes that.
    IndexHandle index;
};

TEST_F(ShippedHelp, EveryMenuItemHasAText) {
    for (const auto& item : kMenuItems) {
        auto t = topic(item);
        ASSERT_TRUE(t) << item;
        // get_if gives null for another kind of term, so a menu item whose topic is a HelpFile
        // fails too: its text has to be in the database itself.
        auto* text = std::get_if<rt::HelpStr>(&*t);
        ASSERT_TRUE(text) << item;
        EXPECT_GT(text->text.size(), 20u) << item;
    }
}

TEST_F(ShippedHelp, HelpFilesAreTopicsOfTheirNameAndShipBesideTheKit) {
    for (const auto& name : kHelpFiles) {
        auto t = topic(name);
        ASSERT_TRUE(t) << name;
        // Key and stored name must agree letter for letter; std::get throws if the topic is no
        // HelpFile, which fails the test.
        EXPECT_EQ(std::get<rt::HelpFile>(*t).name, name);
        EXPECT_TRUE(rt::file_exists(kDist + "/" + name)) << name;
    }
    EXPECT_TRUE(rt::file_exists(kDist + "/ZUVO.HPH"));
}

}  // namespace
