// The kit's working screens in a real terminal: typing into the editors,
// the cursor, and the catalog files read back once the kit has quit.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/database.h"
#include "runtime/terms.h"
#include "tests/e2e/kit_session.h"

namespace rt {
// Product records as gtest shows them.
inline void PrintTo(const TaggedRecord& r, std::ostream* os) {
    *os << "r[";
    for (const auto& f : r.fields) {
        if (const auto* t = std::get_if<FieldText>(&f)) *os << "fs(" << t->name << ", \"" << t->value << "\") ";
        if (const auto* n = std::get_if<FieldReal>(&f)) *os << "fr(" << n->name << ", " << n->value << ") ";
    }
    *os << "]";
}
}  // namespace rt

namespace kit_screens_test {

// The helpers on any kit fixture, so that a test driving the catalog
// program as well can have them.
template <class Session>
class KitScreensOn : public Session {
protected:
    using Session::escape;
    using Session::step_changes;
    using Session::step_gone;
    using Session::quit;
    using Session::start;
    using Session::step;
    using Session::t;

    // Lines typed with Enter between them.
    void type_lines(const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) t().keys({"Enter"});
            if (!lines[i].empty()) t().type(lines[i]);
        }
    }

    // File > Create with the name; the File box stays open.
    void create_catalog(const std::string& name) {
        step({"f", "c"}, "File Name");
        t().type(name);
        step({"Enter"}, "Active File : " + name);
    }

    // From the bar with the File box open: the Categories section set to
    // the lines; the Catalog box stays open.
    void set_categories(const std::vector<std::string>& lines) {
        escape("│Create");
        step({"c", "c"}, "Line 1  Col 1");
        type_lines(lines);
        escape("Line ");
    }

    // With the Catalog box open: the Product Entry editor of the n-th
    // category (from 0).
    void open_product_entry(int n, const std::string& category) {
        // The category list opens over the Catalog box, which names it.
        step_changes({"p"});
        for (int i = 0; i < n; ++i) t().keys({"Down"});
        step({"Enter"}, "F10:Accept");
        if (!t().wait_for("│ " + category)) zuvo_test::fail_step("no editor for " + category + "\n" + t().screen_text());
    }

    // A catalog SHOP with the category Tools holding the items, the
    // Catalog box open.
    void catalog_with(const std::vector<std::string>& items) {
        start();
        create_catalog("SHOP");
        set_categories({"Tools"});
        open_product_entry(0, "Tools");
        type_lines(items);
        escape("F10:Accept");
        escape("│Tools│");
    }

    // Back to the bar with every box closed, then Quit.
    void quit_from(int open_boxes) {
        for (int i = 0; i < open_boxes; ++i) {
            t().keys({"Escape"});
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        quit();
    }

    // Waits until the cursor stands at (col, row).
    bool cursor_at(int col, int row) { return t().wait_cursor(col, row); }
};

using KitScreens = KitScreensOn<zuvo_test::KitSession>;

// A catalog file read back through the run time's database, once the kit
// has closed it.
class CatalogFile {
public:
    explicit CatalogFile(const std::filesystem::path& file) {
        rt::db::open_database(rt::db::Selector::system, file.string());
    }
    ~CatalogFile() { rt::db::close_database(rt::db::Selector::system); }
    CatalogFile(const CatalogFile&) = delete;
    CatalogFile& operator=(const CatalogFile&) = delete;

    std::vector<std::string> chains() { return rt::db::chain_names(rt::db::Selector::system); }

    // The records of a chain in stored order, with their references.
    std::vector<std::pair<rt::db::RecordRef, rt::Term>> chain(const std::string& name) {
        std::vector<std::pair<rt::db::RecordRef, rt::Term>> out;
        for (auto r = rt::db::first_record(rt::db::Selector::system, name); r;
             r = rt::db::next_record(rt::db::Selector::system, name, *r))
            out.emplace_back(*r, rt::db::fetch_record(rt::db::Selector::system, *r));
        return out;
    }

    // The keys of an index in key order, each with the record it names.
    std::vector<std::pair<std::string, rt::Term>> index(const std::string& name) {
        std::vector<std::pair<std::string, rt::Term>> out;
        auto h = rt::db::open_index(rt::db::Selector::system, name);
        for (auto e = rt::db::first_key(h); e; e = rt::db::next_key(h))
            out.emplace_back(e->key, rt::db::fetch_record(rt::db::Selector::system, e->ref));
        rt::db::close_index(h);
        return out;
    }

    std::string section(const std::string& key) {
        for (auto& [ref, term] : chain("SYSTEM"))
            if (auto* s = std::get_if<rt::SystemRecord>(&term); s && s->key == key) return s->text;
        return "(none)";
    }
};

using zuvo_test::columns;

inline rt::Term product(std::string line, double price, std::string desc) {
    return rt::TaggedRecord{{rt::FieldText{"line", std::move(line)}, rt::FieldReal{"price", price},
                             rt::FieldText{"desc", std::move(desc)}}};
}

}  // namespace kit_screens_test
