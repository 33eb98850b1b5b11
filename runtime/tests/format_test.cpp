/*
 * Compares format_text with the C library's snprintf, and with written-out strings where the two
 * differ. c_printf gives the expected text for tables in which each format meets each value, so a
 * new row is tested against the whole other table. The later tests fix what format_text does on
 * its own terms: output of any length, arguments converted to suit the directive, and directives
 * that lack a conversion letter or an argument.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/format.h"

namespace {

using rt::format_text;

template <class... A>
std::string c_printf(const char* f, A... args) {
    // Holds 511 characters and the closing NUL; snprintf cuts anything longer, so the tests of
    // long output state their expected sizes instead of calling this.
    char buf[512];
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
}

TEST(Format, RealsAsPrintfWritesThem) {
    const char* formats[] = {"%15.2f", "%10.2f", "%4.2f", " $%4.2f", "%7.2f", "%f", "%.0f", "%-10.3f|",
                             "%+.1f",  "%010.2f", "%e", "%.3E", "%g", "%G", "%#.0f", "% .2f", "%a"};
    const double values[] = {0.0, -0.0, 1234.5, -1234.5, 0.005, 0.015, 123456789.125, 1e20, 5.0, 12.5, -0.001};
    for (const char* f : formats)
        for (double v : values) EXPECT_EQ(format_text(f, v), c_printf(f, v)) << f << " " << v;
}

TEST(Format, IntegersAsPrintfWritesThem) {
    const char* formats[] = {"%4d", "%2d", "%d", "%-5d|", "%05d", "%+d", "% d", "%.3d", "%x", "%#X", "%o", "%i"};
    const int values[] = {0, 7, -7, 42, 1234, 99999, -32768, 32767};
    for (const char* f : formats)
        for (int v : values) {
            // Looks at the last character only, so an x, X or o format added here must end in its
            // letter.
            bool is_unsigned = std::string_view("xXo").find(f[std::strlen(f) - 1]) != std::string_view::npos;
            // For -1, snprintf would read a 32-bit int and write eight f's, while format_text
            // writes sixteen, as checked below the loop.
            if (v < 0 && is_unsigned) continue;  // integers are 64-bit here
            EXPECT_EQ(format_text(f, v), c_printf(f, v)) << f << " " << v;
        }
    EXPECT_EQ(format_text("%x", -1), "ffffffffffffffff");
    EXPECT_EQ(format_text("%u", 7u), "7");
    EXPECT_EQ(format_text("%lld %ld %hd", 5LL, 6L, short{7}), "5 6 7");
}

TEST(Format, TextsPadAndNeverCut) {
    const char* formats[] = {"%-48s", "%15s", "%10s", "%4s", "%s", "%-4s|", "%.2s", "%6.2s|", "%-6.2s|"};
    const char* values[] = {"", "May ", "Jan.", "$1,234.50", "a text longer than fifteen characters"};
    for (const char* f : formats)
        for (const char* v : values) EXPECT_EQ(format_text(f, v), c_printf(f, v)) << f << " " << v;
    EXPECT_EQ(format_text("\t%-48s %15s", "Widget", "$12.50"), c_printf("\t%-48s %15s", "Widget", "$12.50"));
    EXPECT_EQ(format_text("%2d %4s %4d", 5, "May ", 1994), " 5 May  1994");
    EXPECT_EQ(format_text("%c%c", 'A', std::string("xyz")), "Ax");
    // CP437 bytes and a NUL inside a text pass unchanged.
    EXPECT_EQ(format_text("%5s|", std::string("\xDA\0\xC4", 3)), std::string("  \xDA\0\xC4|", 6));
}

TEST(Format, NoBufferLimit) {
    std::string big(100000, 'x');
    EXPECT_EQ(format_text("<%s>", big), "<" + big + ">");
    EXPECT_EQ(format_text("%70000s", "a").size(), 70000u);
    // One digit, the point and 300 decimals make 302.
    EXPECT_EQ(format_text("%.300f", 1.0).size(), 302u);
    EXPECT_EQ(format_text("%1000000.2f", 1.5).size(), 1000000u);
}

TEST(Format, DirectiveWithoutConversionUsesTheArgumentsOwn) {
    // A real without a conversion letter is written as by f: 5.0 fills the width of 4 exactly, and
    // 12.5 runs over it to five characters.
    EXPECT_EQ(format_text("%4.2", 5.0), "5.00");
    EXPECT_EQ(format_text("%4.2", 12.5), "12.50");
    EXPECT_EQ(format_text(" %4.2", 7.25), " 7.25");
    EXPECT_EQ(format_text("%4.2%% of", 2.0), "2.00% of");
    EXPECT_EQ(format_text("%5", 42), "   42");
    EXPECT_EQ(format_text("%-5|", "ab"), "ab   |");
}

TEST(Format, PercentStarAndArgumentKinds) {
    EXPECT_EQ(format_text("100%% sure"), "100% sure");
    EXPECT_EQ(format_text("%*d|%-*d|", 5, 1, 3, 2), c_printf("%*d|%-*d|", 5, 1, 3, 2));
    // A negative width from the star means left-aligned, so -4 pads the 1 with three blanks after
    // it.
    EXPECT_EQ(format_text("%*d|", -4, 1), "1   |");
    EXPECT_EQ(format_text("%.*f", 1, 2.25), c_printf("%.*f", 1, 2.25));
    EXPECT_EQ(format_text("%d", 3.9), "3");
    // A real beyond the 64-bit range stops at the largest integer.
    EXPECT_EQ(format_text("%d", 1e300), "9223372036854775807");
    EXPECT_EQ(format_text("%.2f", 3), "3.00");
    EXPECT_EQ(format_text("%s|%s", 12, 2.5), "12|2.5");
    // Texts are read as numbers, with a leading blank passed over and 0 for one that holds no
    // number.
    EXPECT_EQ(format_text("%d|%.1f|%d", "17", " 2.5", "x"), "17|2.5|0");
}

TEST(Format, MoreDirectivesThanArgumentsStayAsWritten) {
    EXPECT_EQ(format_text("%d and %s", 5), "5 and %s");
    EXPECT_EQ(format_text("%15.2f|%-48s|%*d"), "%15.2f|%-48s|%*d");
    // The star uses up the 5, leaving nothing for d, so the whole directive stays.
    EXPECT_EQ(format_text("%*d", 5), "%*d");
    // Here n stores nothing through its argument: it prints the 1, and p finds none left.
    EXPECT_EQ(format_text("%n %p", 1), "1n %p");
    EXPECT_EQ(format_text("trailing %"), "trailing %");
    EXPECT_EQ(format_text("%-"), "%-");
    EXPECT_EQ(format_text("no directives", 1, 2), "no directives");
}

}  // namespace
