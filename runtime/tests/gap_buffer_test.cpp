// The gap buffer against a plain string: after every change in a run of
// random ones, its text and where it finds the line breaks and blanks.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/gap_buffer.h"

namespace {

using rt::GapBuffer;

// Gives the text's size where nothing is found, the answer expected of next_break and next_blank.
std::size_t first_of(const std::string& s, const char* chars, std::size_t p) {
    std::size_t i = s.find_first_of(chars, p);
    return i == std::string::npos ? s.size() : i;
}

TEST(GapBufferTest, FindsBreaksAndBlanksAfterEveryChange) {
    // The fixed seed repeats the same changes on each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(7);
    // The bound is included: a position may equal the size, which lets inserts happen at the very
    // end.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % (n + 1)); };
    const std::string bytes = "ab \t\n\rxy";
    std::string model = "one two\nthree\r\tfour\n";
    GapBuffer buf(model);
    for (int step = 0; step < 3000; ++step) {
        const std::size_t at = pick(model.size());
        switch (random() % 3) {
            case 0: {
                std::string s;
                for (std::size_t k = pick(4); k > 0; --k) s += bytes[random() % bytes.size()];
                buf.insert(at, s);
                model.insert(at, s);
                break;
            }
            case 1: {
                // The buffer's erase takes an end position, the string's a count; the end is
                // clipped to the text, and an empty range is tried too.
                const std::size_t to = std::min(model.size(), at + pick(5));
                buf.erase(at, to);
                model.erase(at, to - at);
                break;
            }
            default:
                // The end position has no character to overwrite, so such a step changes nothing.
                if (at < model.size()) {
                    const char c = bytes[random() % bytes.size()];
                    buf.set(at, c);
                    model[at] = c;
                }
        }
        ASSERT_EQ(buf.str(), model) << "step " << step;
        for (std::size_t p = 0; p <= model.size(); ++p) {
            SCOPED_TRACE("step " + std::to_string(step) + " at " + std::to_string(p));
            ASSERT_EQ(buf.next_break(p), first_of(model, "\n\r", p));
            ASSERT_EQ(buf.next_blank(p), first_of(model, " \t", p));
            // The search is strictly before p: with a break at 3, p = 3 misses it and p = 4 finds
            // it. At p = 0, p - 1 would wrap round and search the whole text.
            const std::size_t before = p == 0 ? std::string::npos : model.find_last_of("\n\r", p - 1);
            ASSERT_EQ(buf.prev_break(p), before == std::string::npos ? GapBuffer::npos : before);
            std::size_t count = 0;
            for (std::size_t i = 0; i < p; ++i) count += GapBuffer::is_break(model[i]) ? 1 : 0;
            ASSERT_EQ(buf.breaks_before(p), count);
        }
    }
}

}  // namespace
