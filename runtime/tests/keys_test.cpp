/*
 * Drives keyboard input through its two stages: terminal bytes go into a KeyDecoder and come out
 * as key tokens, and tokens go into a KeyTranslator with a set of bindings and come out as program
 * codes. The helpers decode and translate run one stage each, and the ReadKey test sends bytes and
 * keys through the headless backend to read_key. The last tests check key names and the conversion
 * between CP437 and UTF-8.
 */
#include <gtest/gtest.h>

#include "runtime/cp437.h"
#include "runtime/headless.h"
#include "runtime/key_decoder.h"
#include "runtime/keys.h"
#include "runtime/system.h"

namespace {

using namespace rt;

// Feeds the whole input as one burst and then drains the queue. The end_of_burst call must come
// before the first take: a lone 0x1B may be the start of a sequence, so the decoder holds it back
// until it hears that nothing follows.
std::vector<KeyToken> decode(std::string_view bytes) {
    KeyDecoder d;
    // Where char is signed, 0xC3 would be negative; the cast passes it as 195.
    for (char c : bytes) d.feed(static_cast<std::uint8_t>(c));
    d.end_of_burst();
    std::vector<KeyToken> out;
    while (auto t = d.take()) out.push_back(*t);
    return out;
}

TEST(KeyDecoder, TerminalSequences) {
    struct Case {
        std::string bytes;
        std::vector<KeyToken> keys;
    };
    // The second number of a sequence is 1 plus modifier bits: 1 Shift, 2 Alt, 4 Ctrl. So 5 is
    // Ctrl, and 2147483647 leaves 2147483646, whose Shift bit is clear while Alt and Ctrl are set.
    // The literal for Esc and 'a' is in two pieces because a hex escape would take the 'a' as a
    // further digit.
    const Case cases[] = {
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {phys::Up, phys::Down, phys::Right, phys::Left}},
        {"\x1bOA\x1bOH\x1bOF", {phys::Up, phys::Home, phys::End}},
        {"\x1b[1~\x1b[4~\x1b[H\x1b[F", {phys::Home, phys::End, phys::Home, phys::End}},
        {"\x1b[5~\x1b[6~\x1b[5;5~\x1b[6;5~", {phys::PgUp, phys::PgDn, phys::PgUp | phys::CtrlMod, phys::PgDn | phys::CtrlMod}},
        {"\x1b[2~\x1b[3~\x7f", {phys::Ins, phys::Del, phys::Backspace}},
        {"\x1bOP\x1bOQ\x1bOR\x1bOS", {phys::F(1), phys::F(2), phys::F(3), phys::F(4)}},
        {"\x1b[11~\x1b[21~\x1b[24~\x1b[25~", {phys::F(1), phys::F(10), phys::F(12), phys::F(13)}},
        {"\x1b[1;2P\x1b[1;5Q\x1bO2P", {phys::F(1) | phys::ShiftMod, phys::F(2) | phys::CtrlMod, phys::F(1) | phys::ShiftMod}},
        {"\x1b[[A\x1b[[E", {phys::F(1), phys::F(5)}},
        {"\x1b", {0x1B}},
        {"\x1b" "a", {0x1B, 'a'}},
        {"\x1b\x1b[A", {0x1B, phys::Up}},
        {"a\r\x08\x0b", {'a', 0x0D, 0x08, 0x0B}},
        {"x\ny", {'x', 0x0D, 'y'}},  // pasted line ends are Enter
        {"\xc3\xa9\xe2\x94\x80\xe2\x82\xac", {0x82, 0xC4}},  // the euro sign has no CP437 byte
        // A number too large for any key: the sequence is no key.
        {"\x1b[99999999999999~a", {'a'}},
        {"\x1b[1;99999999999999A\x1b[2147483647~\x1b[2147483648~", {}},
        {"\x1b[3;2147483647~", {phys::Del | phys::AltMod | phys::CtrlMod}},  // the largest number still is one
    };
    // The message names just the first expected key; the test for empty keeps keys[0] from being
    // read where no key is expected.
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << key_token_name(c.keys.empty() ? 0 : c.keys[0]);
}

// No end_of_burst here, so an unfinished sequence must stay pending between feeds.
TEST(KeyDecoder, WaitsForTheRestOfASequence) {
    KeyDecoder d;
    d.feed(0x1B);
    EXPECT_FALSE(d.take());
    d.feed('[');
    EXPECT_FALSE(d.take());
    d.feed('A');
    EXPECT_EQ(d.take(), phys::Up);
}

// One translator serves the whole list, because it must remember a prefix such as ^K until the
// next token. A prefix gives no code by itself, so there can be fewer codes than tokens.
std::vector<int> translate(const std::vector<KeyToken>& keys, const KeyBindings& b = KeyBindings::wordstar()) {
    KeyTranslator t;
    std::vector<int> out;
    for (KeyToken k : keys)
        if (auto c = t.feed(k, b)) out.push_back(*c);
    return out;
}

TEST(KeyTranslation, WordStarDefaults) {
    struct Case {
        std::vector<KeyToken> keys;
        std::vector<int> codes;
    };
    // A prefix changes what the next key means: ^S alone is Left, but after ^Q it is Home. The
    // second key counts the same as a control key, a small letter or a capital.
    const Case cases[] = {
        {{phys::Up, phys::Down, phys::Left, phys::Right}, {key::Up, key::Down, key::Left, key::Right}},
        {{ctrl_key('E'), ctrl_key('X'), ctrl_key('S'), ctrl_key('D')}, {key::Up, key::Down, key::Left, key::Right}},
        {{ctrl_key('R'), ctrl_key('C')}, {key::PgUp, key::PgDn}},
        {{ctrl_key('K'), ctrl_key('D')}, {key::F10}},
        {{ctrl_key('K'), 'd'}, {key::F10}},
        {{ctrl_key('K'), 'S'}, {key::F2}},
        {{ctrl_key('Q'), ctrl_key('S'), ctrl_key('Q'), ctrl_key('D')}, {key::Home, key::End}},
        {{ctrl_key('Q'), ctrl_key('R'), ctrl_key('Q'), ctrl_key('C')}, {key::CtrlPgUp, key::CtrlPgDn}},
        {{ctrl_key('K'), ctrl_key('M')}, {key::CtrlKCtrlM}},
        {{ctrl_key('H'), phys::Backspace, ctrl_key('G'), phys::Del}, {key::Backspace, key::Backspace, key::Del, key::Del}},
        {{phys::F(1), phys::F(1) | phys::ShiftMod, phys::F(13), phys::F(10)}, {key::F1, key::ShiftF1, key::ShiftF1, key::F10}},
        {{phys::F(2), phys::F(3), phys::F(2) | phys::CtrlMod, phys::F(3) | phys::CtrlMod}, {key::F2, key::F3, key::CtrlF2, key::CtrlF3}},
        {{0x0D, 0x1B, 0x09, 'a', 0x82}, {0x0D, 0x1B, 0x09, 'a', 0x82}},
        // An unbound pair drops the prefix; the second key counts alone.
        {{ctrl_key('K'), 'z'}, {'z'}},
        // A named key without a binding gives nothing.
        {{phys::F(7)}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(translate(c.keys), c.codes);
}

TEST(KeyTranslation, BindingsReplaceWhichKeysGiveCodes) {
    // Bindings made this way start empty, without the WordStar defaults: Up gives nothing and ^E
    // comes through as itself.
    KeyBindings b;
    b.bind({phys::F(5)}, key::F10);
    b.bind({ctrl_key('B'), ctrl_key('B')}, key::Home);
    EXPECT_EQ(translate({phys::F(5), phys::Up, ctrl_key('B'), 'b', ctrl_key('E')}, b),
              (std::vector<int>{key::F10, key::Home, ctrl_key('E')}));
}

TEST(KeyNames, RoundTrip) {
    for (const char* name : {"Up", "PgDn", "F10", "Shift-F1", "Ctrl-PgUp", "^K", "Enter", "Esc", "Tab", "Space", "a",
                             "Backspace", "Del", "Ins", "Ctrl-F3"}) {
        auto t = key_token_from_name(name);
        // ASSERT ends the test here, since the next line dereferences the result.
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(key_token_name(*t), name);
    }
    // A small letter is accepted but named back as "^K", so it can't stand in the round-trip list.
    EXPECT_EQ(key_token_from_name("^k"), ctrl_key('K'));
    EXPECT_FALSE(key_token_from_name("F25"));
    EXPECT_FALSE(key_token_from_name("Bogus"));
    EXPECT_FALSE(key_token_from_name(""));
}

TEST(ReadKey, TranslatesAndReportsWaitingKeys) {
    HeadlessBackend& b = start_headless();
    EXPECT_FALSE(key_waiting());
    b.type_bytes("\x1b[A");
    b.type_key(ctrl_key('K'));
    b.type_key('d');
    // A code typed directly skips decoding and translation but keeps its place in the queue,
    // behind the keys typed before it.
    b.type_code(0x155);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), key::Up);
    EXPECT_EQ(read_key(), key::F10);
    EXPECT_EQ(read_key(), 0x155);
    EXPECT_FALSE(key_waiting());
    // With nothing left to read, the headless backend throws instead of waiting for a key.
    EXPECT_THROW(read_key(), InputExhausted);
}

TEST(Cp437, GlyphsAndBack) {
    EXPECT_EQ(cp437_to_utf8("\xDA\xC4\xBF\x82\x01"), "┌─┐é☺");
    EXPECT_EQ(utf8_to_cp437("┌─┐é☺€x"), "\xDA\xC4\xBF\x82\x01x");
    // The counter is an int because an unsigned char would wrap to 0 before reaching 256.
    for (int b = 0x20; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(one)), one) << b;
    }
}

// A message for the terminal's error line stays one line: line breaks,
// CR LF and a lone CR alike, become blanks, and no control byte goes out raw.
TEST(Cp437, ATerminalLineIsOneLineWithoutRawControls) {
    struct Case {
        std::string text;
        std::string line;
    };
    // Each break character becomes its own blank, so CR LF leaves two. Other control bytes show as
    // their CP437 glyphs. The last text is split after \x07 because 'c', 'a' and 'f' are hex
    // digits too.
    const std::vector<Case> cases = {
        {"SHOP.DAT\nis missing", "SHOP.DAT is missing"},
        {"SHOP.DAT\r\nis missing", "SHOP.DAT  is missing"},
        {"half\rover", "half over"},
        {"\x1b[2J\x07" "caf\x82", "←[2J•café"},
    };
    for (const auto& c : cases) EXPECT_EQ(terminal_line(c.text), c.line) << c.line;
}

}  // namespace
