// Shared set-up of the kit tests: a fresh headless screen, toolkit and kit.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/catalog_link.h"
#include "kit/hooks.h"
#include "kit/objects.h"
#include "kit/screens.h"
#include "kit/settings_store.h"
#include "kit/start_state.h"
#include "runtime/files.h"
#include "runtime/headless.h"
#include "tests/support/temp_dir.h"
#include "toolkit/reset.h"

namespace kit::test {

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        keys = &rt::start_headless();
        tk::reset_toolkit();
        reset_objects();
        reset_settings_store();
        reset_start_state();
        install_screens({});
        install_kit_hooks();
        reset_catalog_link();
        connect_catalog_store();
    }
    rt::HeadlessBackend* keys = nullptr;
};

// The kit as if installed in a copy of the program folder; the directory
// that was current is current again afterwards.
class KitInItsFolder : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        previous = std::filesystem::current_path();
        program.copy_from(ZUVO_DIST_DIR);
        rt::set_program_path((program.path() / "ZUVO").string());
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        rt::set_program_path("");
    }

    zuvo_test::TempDir program;
    std::filesystem::path previous;
};

}  // namespace kit::test
