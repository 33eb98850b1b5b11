// Shared set-up of the kit tests: a fresh headless screen, toolkit and kit.
#pragma once

#include <gtest/gtest.h>

#include "kit/catalog_link.h"
#include "kit/hooks.h"
#include "kit/objects.h"
#include "kit/screens.h"
#include "kit/settings_store.h"
#include "kit/start_state.h"
#include "runtime/headless.h"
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

}  // namespace kit::test
