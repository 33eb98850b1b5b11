// The catalog program in a real terminal: the program folder copied to a
// temporary directory, a catalog built there by the kit's builder into OUT/,
// and OUT/SHOP.EXE started beside its SHOP.DAT.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalog_store/builder/catalog_builder.h"
#include "catalog_store/catalog_db/catalog_db.h"
#include "runtime/terms.h"
#include "tests/e2e/kit_session.h"

namespace zuvo_test {

inline const std::string kCatalogCredits = "Press any key to continue";
inline const std::string kTotalsLabel = "Subtotal for this category =";

struct CatalogContents {
    std::string title = "The Kite Shop\n";
    std::string news = "New kites\nevery week.\n";
    std::string letter_head = "The Kite Shop\n1 Main St.\n";
    std::string payment = "VISA\nCheck\n";
    std::string shipping = "UPS: $4.50 TO CA;\nAIR: $12 TO CA;\n";
    std::string tax;
    std::string footer;
    // Category name and its items (line, price), in the Categories text order.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>> categories = {
        {"Toys", {{"Kite", 10.0}, {"Yo-yo", 2.5}}}, {"Books", {{"Atlas", 30.0}}}};
};

class CatalogSession : public KitSession {
protected:
    // The kit's builder writes OUT/SHOP.DAT and OUT/SHOP.EXE.
    void build_catalog(const CatalogContents& contents = {}) {
        const auto here = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        cs::set_file_location(cs::kInFile);
        bool made = cs::create_catalog_db("SHOP") && cs::set_catalog_setting("Title", contents.title) &&
                    cs::set_catalog_setting("News", contents.news) &&
                    cs::set_catalog_setting("Letter Head", contents.letter_head) &&
                    cs::set_catalog_setting("Payment", contents.payment);
        if (made && !contents.shipping.empty()) made = cs::set_catalog_setting("Shipping", contents.shipping);
        if (made && !contents.tax.empty()) made = cs::set_catalog_setting("Tax", contents.tax);
        if (made && !contents.footer.empty()) made = cs::set_catalog_setting("Footer", contents.footer);
        std::string categories;
        for (const auto& [name, items] : contents.categories) {
            categories += name + "\n";
            std::vector<rt::TaggedRecord> records;
            for (const auto& [line, price] : items)
                records.push_back({{rt::FieldText{"line", line}, rt::FieldReal{"price", price},
                                    rt::FieldText{"desc", "About " + line + "."}}});
            if (made && !records.empty()) made = cs::insert_product_records(name, records).has_value();
        }
        made = made && cs::set_catalog_setting("Categories", categories) && cs::make_catalog("OUT");
        cs::close_catalog_db();
        cs::reset_catalog_store();
        std::filesystem::current_path(here);
        ASSERT_TRUE(made);
        ASSERT_TRUE(std::filesystem::exists(out() / "SHOP.EXE"));
    }

    std::filesystem::path out() const { return dir.path() / "OUT"; }
    std::string out_file(const std::string& name) { return read_file(out() / name); }
    std::string errors() { return read_file(dir.path() / "err.txt"); }

    // Runs the program (OUT/SHOP.EXE unless named) from a directory (OUT/
    // unless given), stderr to err.txt.
    void start_program(const std::string& program = "./SHOP.EXE", std::filesystem::path from = {},
                       const std::map<std::string, std::string>& env = {}) {
        session.reset();
        if (from.empty()) from = out();
        session = std::make_unique<TmuxSession>(program + " 2>" + shell_quote(dir.str() + "/err.txt"), from.string(),
                                                env);
    }
    // Runs SHOP.EXE and waits for the credits.
    void start_catalog(const std::map<std::string, std::string>& env = {}) {
        start_program("./SHOP.EXE", {}, env);
        ASSERT_TRUE(t().wait_for(kCatalogCredits)) << t().screen_text();
    }
    // Past the credits with a key of no meaning to the menu.
    void start_past_credits(const std::map<std::string, std::string>& env = {}) {
        start_catalog(env);
        t().keys({"F5"});
        ASSERT_TRUE(t().wait_gone(kCatalogCredits)) << t().screen_text();
        ASSERT_TRUE(t().wait_for("Colors")) << t().screen_text();
    }
    // Waits until a file exists and its size stays put. The file is what
    // the keys sent before did: the screen may be read after.
    bool wait_for_file(const std::filesystem::path& p) {
        if (session) session->keys_handled();
        for (int i = 0; i < 100; ++i) {
            if (std::filesystem::exists(p)) {
                auto size = std::filesystem::file_size(p);
                usleep(200000);
                if (std::filesystem::file_size(p) == size && size > 0) return true;
            }
            usleep(100000);
        }
        return false;
    }
    // Invoice > Prepare: the customer form filled field by field (an empty
    // text leaves a field as it is) and closed, then the first shipping
    // method, the first payment method and the card number.
    void prepare_invoice(const std::vector<std::string>& fields, const std::string& card) {
        step({"i", "p", "c"}, "Press <cr> to cycle through fields.");
        for (const auto& field : fields) {
            if (!field.empty()) t().type(field);
            t().keys({"Enter"});
        }
        step({"Escape"}, "Select how to ship merchandise.");
        step({"Enter"}, "VISA");
        step({"Enter"}, "Card or check number");
        t().type(card);
        t().keys({"Enter"});
        if (!t().wait_gone("Card or check number")) fail_step("the card window stays\n" + t().screen_text());
    }
    // Waits until the totals row of the item screen shows the amount.
    bool wait_subtotal(const std::string& amount) {
        return t().wait_until(
            [&](const Picture& p) {
                for (const auto& row : p.rows)
                    if (row.find(kTotalsLabel) != std::string::npos) return row.find(amount) != std::string::npos;
                return false;
            },
            std::chrono::seconds(10), false, "the subtotal " + amount);
    }
    // Esc leaves the item screen, a second Esc closes the Select box.
    void close_category() {
        escape(kTotalsLabel);
        close_boxes(1);
    }
    // Esc until no box is open, then Quit: exit code 0.
    void quit_catalog() {
        for (int i = 0; i < 4; ++i) t().keys({"Escape"});
        t().keys({"q"});
        t().keys({"Enter"});
        ASSERT_EQ(t().wait_exit(), 0) << t().screen_text();
    }
};

}  // namespace zuvo_test
