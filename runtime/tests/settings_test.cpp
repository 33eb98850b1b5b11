/*
 * Writes settings entries as text lines such as name(1,2), reads them back and checks what the
 * reader tolerates. A Schema lists the permitted names with their argument types; it steers both
 * directions, giving the writer its order and the reader its checks. Reading never reports a fault
 * in these tests: it returns the entries before the first bad line, or none for a missing file.
 * Callers therefore see a damaged file as a shorter list.
 */
#include <gtest/gtest.h>

#include "runtime/settings.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace rt::settings;
using zuvo_test::read_file;
using zuvo_test::TempDir;
using zuvo_test::write_file;

// The order of the names matters, since the writer puts out its groups in this order. The table is
// built once and shared by the tests.
const Schema& kit_schema() {
    static const Schema s = {
        {"start_window_colors", {Arg::integer, Arg::integer}},
        {"start_menu_colors", {Arg::integer, Arg::integer, Arg::integer, Arg::integer}},
        {"start_menu_state", {Arg::text, Arg::text}},
    };
    return s;
}

// Has two names in common with the other schema and one of its own, so a line valid under one can
// be unknown under the other.
const Schema& catalog_schema() {
    static const Schema s = {
        {"start_window_colors", {Arg::integer, Arg::integer}},
        {"start_menu_colors", {Arg::integer, Arg::integer, Arg::integer, Arg::integer}},
        {"start_cust_data", {Arg::text, Arg::text}},
    };
    return s;
}

// These helpers build entries with the argument types that the reader produces, so whole lists can
// be compared with ==.
Entry colors(long s, long f) { return {"start_window_colors", {s, f}}; }
Entry menus(long s, long f, long h, long b) { return {"start_menu_colors", {s, f, h, b}}; }
Entry state(std::string box, std::string item) { return {"start_menu_state", {std::move(box), std::move(item)}}; }
Entry cust(std::string field, std::string text) { return {"start_cust_data", {std::move(field), std::move(text)}}; }

TEST(Settings, WriterGivesTheExactFileGroupedByKind) {
    // Added in another order; written grouped in the schema's order.
    const std::vector<Entry> entries = {state("Catalog", "Product Entry"), menus(7, 7, 15, 112), colors(7, 7),
                                        state("Keyboard", "Sprint"), state("Catalog", "Revise\\Organize")};
    EXPECT_EQ(format_settings(entries, kit_schema()),
              "start_window_colors(7,7)\r\n"
              "start_menu_colors(7,7,15,112)\r\n"
              "start_menu_state(\"Catalog\",\"Product Entry\")\r\n"
              "start_menu_state(\"Keyboard\",\"Sprint\")\r\n"
              "start_menu_state(\"Catalog\",\"Revise\\\\Organize\")\r\n");
    // Quotes, backslashes and newlines are escaped, as a raw one would end the text or the line
    // too early. The tab, the apostrophe and byte 0x82 are written as they are.
    EXPECT_EQ(format_settings({cust("s_cust_name", "Ann \"A\" O'Neil\nLine\t\x82"), colors(-1, 0)}, catalog_schema()),
              "start_window_colors(-1,0)\r\n"
              "start_cust_data(\"s_cust_name\",\"Ann \\\"A\\\" O'Neil\\nLine\t\x82\")\r\n");
    EXPECT_EQ(format_settings({}, kit_schema()), "");
}

TEST(Settings, FileRoundTrips) {
    TempDir dir;
    const std::string file = dir.str() + "/SHOP.CFG";
    // The entries already stand in the schema's order; otherwise grouping would rearrange them and
    // the comparison after loading would fail. The name given twice must come back twice, so
    // choosing the later one is left to the caller.
    const std::vector<Entry> entries = {
        colors(0x1F, 0x1E),
        menus(7, 7, 15, 112),
        cust("s_cust_name", "Back\\slash \"quoted\""),
        cust("s_cust_address", "two\nlines\r\nand CR"),
        cust("s_cust_city", ""),
        cust("s_cust_state", "\x80\x9A\xFF"),
        cust("s_cust_name", "later wins"),
    };
    write_settings(file, entries, catalog_schema());
    EXPECT_EQ(load_settings(file, catalog_schema()), entries);
    std::string text = read_file(file);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(Settings, LoaderAcceptsLfBlanksAndALastLineWithoutEnd) {
    // Blanks and tabs are allowed before the name, around the parentheses and around the commas,
    // and a line may end in LF, in CR LF or with the text itself.
    const std::string text =
        "start_window_colors(7,7)\n"
        "  start_menu_colors ( 1 , 2,3 ,\t4 )  \r\n"
        "start_menu_state(\"Box\" , \"Item\")";
    EXPECT_EQ(parse_settings(text, kit_schema()),
              (std::vector<Entry>{colors(7, 7), menus(1, 2, 3, 4), state("Box", "Item")}));
}

TEST(Settings, LoaderStopsAtTheFirstBadLineKeepingWhatItRead) {
    // Each line breaks one rule. start_cust_data is well formed but belongs to the other schema.
    // The 20-digit number does not fit a long. In the last line the backslash takes the quote into
    // the text, so the text never closes.
    const std::vector<std::string> bad = {
        "",                                           // an empty line
        "start_window_color(7,7)",                    // an unknown name
        "start_cust_data(\"a\",\"b\")",               // a name of another program
        "start_window_colors(7)",                     // too few arguments
        "start_window_colors(7,7,7)",                 // too many
        "start_window_colors(7,\"7\")",               // a text for an integer
        "start_menu_state(\"Box\",Item)",             // a bare word for a text
        "start_menu_state(\"Box\",7)",                // an integer for a text
        "start_window_colors(7,7",                    // no closing parenthesis
        "start_window_colors 7,7",                    // no opening one
        "start_window_colors(7,7)x",                  // something after the entry
        "start_window_colors(7,7.5)",                 // not an integer
        "start_window_colors(99999999999999999999,7)",  // out of range
        "start_menu_state(\"Box\",\"It\\em\")",       // an unknown escape
        "start_menu_state(\"Box\",\"Item)",           // an unclosed text
        "start_menu_state(\"Box\",\"Item\\\")",       // an escaped closing quote
    };
    for (const std::string& line : bad) {
        // The line behind the bad one is valid. Its absence from the result shows that reading
        // stops there and does not merely skip the bad line.
        std::string text = "start_window_colors(1,2)\r\n" + line + "\r\nstart_menu_colors(7,7,15,112)\r\n";
        EXPECT_EQ(parse_settings(text, kit_schema()), (std::vector<Entry>{colors(1, 2)})) << line;
    }
}

TEST(Settings, MissingFileGivesNoEntries) {
    TempDir dir;
    // A missing file is no error, so a first start without settings needs no special handling by
    // the caller.
    EXPECT_TRUE(load_settings(dir.str() + "/ZUVO.CFG", kit_schema()).empty());
    write_file(dir.path() / "ZUVO.CFG", "start_window_colors(3,4)\r\n");
    // The name is asked for in lower case while the file on disk is in upper case, so the lookup
    // has to ignore case.
    EXPECT_EQ(load_settings(dir.str() + "/zuvo.cfg", kit_schema()), (std::vector<Entry>{colors(3, 4)}));
}

}  // namespace
