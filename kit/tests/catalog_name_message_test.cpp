// The message for a catalog name the kit refuses names exactly the
// characters that the name check takes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "catalog_store/catalog_db/catalog_db.h"
#include "toolkit/kit_errors/kit_error_table.h"

namespace {

TEST(CatalogNameMessage, NamesEveryCharacterTheNameCheckTakes) {
    const std::string text = tk::error_text(cs::kErrBadCatalogName);
    const std::string lead = "letters, digits or the characters ";
    const auto at = text.find(lead);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string named = text.substr(at + lead.size());
    for (int c = 0x21; c < 0x7F; ++c) {
        const bool taken = !cs::catalog_name_error(std::string(1, static_cast<char>(c))).has_value();
        const bool in_message = std::isalnum(c) || named.find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(taken, in_message) << static_cast<char>(c);
    }
}

}  // namespace
