// The invoice as it leaves the catalog program, in a real terminal: a name
// typed with accents, catalog texts with accents, box characters and an
// escape byte. INVOICE.TXT and a print command read UTF-8; a printer device
// gets the code page's own bytes.
#include <string>
#include <vector>

#include "runtime/cp437.h"
#include "tests/e2e/catalog_session.h"

namespace zuvo_test {
namespace {

// Well-formed UTF-8: no stray or missing continuation byte, no overlong form.
bool valid_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size() || b == 0xC0 || b == 0xC1) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

class CatalogInvoiceEncoding : public CatalogSession {
protected:
    void SetUp() override {
        CatalogSession::SetUp();
        CatalogContents contents;
        contents.letter_head = rt::utf8_to_cp437("Café Zoë\n│ Große Straße 1 │\n\x1b[31mred\n");
        contents.footer = rt::utf8_to_cp437("Schöne Grüße ─ Café Zoë\n");
        contents.categories = {{"Books", {{rt::utf8_to_cp437("Crème brûlée"), 4.5}}}};
        build_catalog(contents);
    }
    void write_and_print() {
        step({"o"}, "Printer");
        t().keys({"f"});
        ASSERT_TRUE(wait_for_file(out() / "INVOICE.TXT")) << t().screen_text();
        t().keys({"p"});
    }
};

TEST_F(CatalogInvoiceEncoding, FileAndPrintCommandReadUtf8AndADeviceGetsCp437) {
    const auto piped = dir.path() / "piped.txt";
    start_past_credits({{"ZUVO_PRINTER", "|/usr/bin/tee " + piped.string()}});
    step({"s"}, "Books");
    step({"Enter"}, "Crème brûlée");
    t().type("2");
    step({"Enter"}, "$9.00");
    escape("Crème brûlée");
    t().keys({"Escape"});
    prepare_invoice({"José Müller", "", "", "1 Oak Rd", "Fresno", "ca", "93650", "555-1234"}, "4111");
    step({"v"}, "Ship to :");
    for (const char* shown : {"José Müller", "Café Zoë", "│ Große Straße 1 │"})
        EXPECT_NE(t().screen_text().find(shown), std::string::npos) << shown << "\n" << t().screen_text();
    escape("Ship to :");

    write_and_print();
    ASSERT_TRUE(wait_for_file(piped)) << t().screen_text();
    const std::string file = out_file("INVOICE.TXT");
    EXPECT_EQ(read_file(piped), file);
    EXPECT_TRUE(valid_utf8(file)) << file;
    // Each character in its column, the lines ending CR LF; the escape byte
    // as the glyph the screen shows for it.
    for (const std::string& part : std::vector<std::string>{
             "\tCafé Zoë\r\n\t│ Große Straße 1 │\r\n\t←[31mred\r\n", "\t\tJosé Müller\r\n",
             "\t   2 Crème brûlée", "\tSchöne Grüße ─ Café Zoë\r\n"})
        EXPECT_NE(file.find(part), std::string::npos) << part << "\n---\n" << file;
    EXPECT_EQ(file.find('\x1b'), std::string::npos) << file;
    EXPECT_NE(file.find("\r\n\f\r\n"), std::string::npos) << file;  // the page break stays
    quit_catalog();

    // A printer device file: the same invoice in CP437, the escape byte too.
    const auto device = dir.path() / "lp0";
    write_file(device, "");
    start_past_credits({{"ZUVO_PRINTER", device.string()}});
    prepare_invoice({}, "4111");
    step({"o"}, "Printer");
    t().keys({"p"});
    ASSERT_TRUE(wait_for_file(device)) << t().screen_text();
    const std::string printed = read_file(device);
    for (const char* part : {"\t\tJos\x82 M\x81ller\r\n", "\tCaf\x82 Zo\x89\r\n", "\t\x1b[31mred\r\n"})
        EXPECT_NE(printed.find(part), std::string::npos) << part << "\n---\n" << printed;
    EXPECT_EQ(rt::cp437_to_utf8_text(printed), file);
    quit_catalog();
}

}  // namespace
}  // namespace zuvo_test
