// The catalog program's own screens in a real terminal: a catalog the kit's
// builder wrote into OUT/ of a copy of the program folder, run as SHOP.EXE.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalog_store/builder/catalog_builder.h"
#include "catalog_store/catalog_db/catalog_db.h"
#include "runtime/terms.h"
#include "tests/e2e/kit_session.h"

namespace catalog_screens_test {

inline const std::string kCredits = "Press any key to continue";
// A title with bytes that a terminal would take as commands.
inline const std::string kTitle = "The Kite Shop \x1b[7m\x07\n";

// The news: more lines than the display shows at once.
inline std::string news_text() {
    std::string t;
    for (int i = 1; i <= 40; ++i) t += "News line " + std::to_string(i) + "\n";
    return t;
}

class CatalogScreens : public zuvo_test::KitSession {
protected:
    void SetUp() override {
        KitSession::SetUp();
        build_catalog();
    }

    void build_catalog() {
        const auto here = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        cs::set_file_location(cs::kInFile);
        rt::TaggedRecord kite{{rt::FieldText{"line", "Kite"}, rt::FieldReal{"price", 10.0},
                               rt::FieldText{"desc", "A red kite."}}};
        bool made = cs::create_catalog_db("SHOP") && cs::set_catalog_setting("Title", kTitle) &&
                    cs::set_catalog_setting("News", news_text()) &&
                    cs::set_catalog_setting("Letter Head", "The Kite Shop\n1 Main St.\n") &&
                    cs::set_catalog_setting("Payment", "VISA\nCheck\n") &&
                    cs::set_catalog_setting("Shipping", "UPS: $4.50 TO CA;\nAIR: $12 TO CA;\n") &&
                    cs::insert_product_records("Toys", {kite}) && cs::set_catalog_setting("Categories", "Toys\n") &&
                    cs::make_catalog("OUT");
        cs::close_catalog_db();
        std::filesystem::current_path(here);
        ASSERT_TRUE(made);
        ASSERT_TRUE(std::filesystem::exists(out() / "SHOP.EXE"));
    }

    std::filesystem::path out() const { return dir.path() / "OUT"; }
    std::string out_file(const std::string& name) { return zuvo_test::read_file(out() / name); }
    std::string errors() { return zuvo_test::read_file(dir.path() / "err.txt"); }

    // Runs SHOP.EXE and waits for the credits.
    void start_catalog() {
        session.reset();
        session = std::make_unique<zuvo_test::TmuxSession>(
            "./SHOP.EXE 2>" + zuvo_test::shell_quote(dir.str() + "/err.txt"), out().string());
        ASSERT_TRUE(t().wait_for(kCredits)) << t().screen_text();
    }
    // Past the credits with a key of no meaning to the menu.
    void start_past_credits() {
        start_catalog();
        t().keys({"F5"});
        ASSERT_TRUE(t().wait_gone(kCredits)) << t().screen_text();
        ASSERT_TRUE(t().wait_for("Select colors of the windows and menus.")) << t().screen_text();
    }
    // Esc until the menu has no box open, then Quit.
    void quit_catalog() {
        for (int i = 0; i < 4; ++i) t().keys({"Escape"});
        t().keys({"q"});
        t().keys({"Enter"});
        ASSERT_EQ(t().wait_exit(), 0) << t().screen_text();
    }

    // The two rows of the help line.
    std::string help_line() { return line(21) + "\n" + line(22); }
};

}  // namespace catalog_screens_test
