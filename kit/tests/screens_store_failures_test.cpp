// The working screens when the catalog store refuses a step: nothing is
// stored half way, failures are reported, and no screen locks the author in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog_store/catalog_db/catalog_db.h"
#include "kit/hooks.h"
#include "kit/objects.h"
#include "kit/routing.h"
#include "kit/screens.h"
#include "kit/screens/revise_organize.h"
#include "kit/screens/section_editor.h"
#include "kit/startup.h"
#include "kit/tests/kit_fixture.h"
#include "runtime/keys.h"
#include "toolkit/dialogs/error_dialog.h"

namespace kit::test {
namespace {

// Works the real screens by key presses while the catalog store refuses an insert, a replacement
// or a deletion. Records go straight into the store first, then keys are routed to whatever object
// is on top, so an error dialog must be answered before the screen below gets keys again. After
// each refusal the tests check the reported error, the stored records and the screen that is left.
rt::TaggedRecord product(const std::string& line, double price) {
    return {{rt::FieldText{"line", line}, rt::FieldReal{"price", price}, rt::FieldText{"desc", ""}}};
}

class ScreensOnAFailingStore : public KitInItsFolder {
protected:
    void SetUp() override {
        KitInItsFolder::SetUp();
        // Must come before kit_main, which runs the define steps of the installed screens; the
        // base set-up has put in empty ones.
        install_working_screens();
        ASSERT_EQ(kit_main(), std::nullopt);
        ASSERT_TRUE(cs::create_catalog_db("SHOP"));
    }
    // Needs an object on the stack, since top_object is dereferenced unchecked. The route's result
    // is dropped, so tests judge by what the key changed.
    static void press(int code) { route_event(*top_object(), code); }
    static void type(const std::string& text) {
        // The cast keeps characters above 127 from turning into negative key codes.
        for (char c : text) press(c == '\n' ? rt::key::Enter : static_cast<unsigned char>(c));
    }
    static void answer_dialog() {
        ASSERT_EQ(top_object(), ObjectKind::error);
        press(rt::key::Esc);
    }
};

TEST_F(ScreensOnAFailingStore, ProductEntryStoresAllItemsOrNone) {
    // Room for two more numbers only.
    std::vector<rt::TaggedRecord> many(32765, product("Filler", 1));
    ASSERT_TRUE(cs::insert_product_records("Tools", many));
    ASSERT_TRUE(open_section_editor(kProductEntry, "Tools"));
    const std::string text = ">Hammer $1\n>Saw $2\n>Nail $3";
    type(text);
    // The second attempt shows that a refusal leaves neither stored items nor a changed editor
    // behind.
    for (int attempt = 0; attempt < 2; ++attempt) {
        press(rt::key::F10);
        EXPECT_EQ(last_reported_error(), 3022);
        answer_dialog();
        EXPECT_EQ(cs::last_record_number("Tools"), 32764);
        EXPECT_EQ(editor_text(kProductEntry), text);
    }
    // One item fewer fits.
    for (int i = 0; i < 9; ++i) press(rt::key::Backspace);
    press(rt::key::F10);
    EXPECT_EQ(cs::last_record_number("Tools"), 32766);
    EXPECT_EQ(editor_text(kProductEntry), "");
    EXPECT_EQ(cs::get_product_record("Tools", 32766), product("Saw", 2));
}

TEST_F(ScreensOnAFailingStore, AFailedReplacementIsReportedAndTheEditorCloses) {
    ASSERT_TRUE(cs::insert_product_records("Tools", {product("Hammer", 1), product("Saw", 2)}));
    ASSERT_TRUE(run_revise_organize("Tools"));
    press(rt::key::Down);
    press(rt::key::Enter);
    ASSERT_EQ(current_editor_section(), kRevise);
    // The record goes behind the screen's back.
    ASSERT_TRUE(cs::delete_product_records("Tools", {1}));
    press(rt::key::Esc);
    // The editor is already closed while the dialog still stands, so the author is not held in a
    // text that cannot be stored.
    EXPECT_EQ(current_editor_section(), std::nullopt);
    EXPECT_EQ(last_reported_error(), cs::kErrMissingProduct);
    answer_dialog();
    EXPECT_EQ(top_object(), ObjectKind::product);
}

TEST_F(ScreensOnAFailingStore, MarksGoAfterAFailedDeletion) {
    ASSERT_TRUE(cs::insert_product_records("Tools", {product("Hammer", 1), product("Saw", 2)}));
    ASSERT_TRUE(run_revise_organize("Tools"));
    press(rt::key::Down);
    press(rt::key::Del);
    // Del only marks record 1; the deletion itself waits until Esc leaves the screen.
    EXPECT_EQ(revise_marked_numbers("Tools"), std::vector<int>{1});
    ASSERT_TRUE(cs::delete_product_records("Tools", {1}));
    press(rt::key::Esc);
    EXPECT_EQ(last_reported_error(), cs::kErrMissingProduct);
    answer_dialog();
    // Marks are record numbers, so one kept after the failure could later hit another record that
    // takes the number.
    EXPECT_TRUE(revise_marked_numbers("Tools").empty());
    EXPECT_EQ(top_object(), ObjectKind::pulldn);
    EXPECT_EQ(cs::last_record_number("Tools"), 0);
}

}  // namespace
}  // namespace kit::test
