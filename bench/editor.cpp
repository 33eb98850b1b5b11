// One key in an edit object on a 4 KiB text and on a 64 KiB text: the cost
// should not grow with the text.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/editor.h"
#include "runtime/headless.h"
#include "runtime/keys.h"
#include "runtime/windows.h"

namespace {

rt::EditId open_on(std::size_t bytes, bool text_mode) {
    rt::start_headless();
    rt::make_window(1, 0x07, 0x07, "", 3, 0, 20, 80, true, rt::kCentredTitle, rt::kSingleFrame);
    std::string text;
    while (text.size() < bytes) text += "A line of the text that is being edited, sixty-odd characters.\n";
    text.resize(bytes);
    rt::EditOptions o;
    o.start = bytes / 2;
    o.status_line = true;
    o.text_mode = text_mode;
    return rt::open_edit(text, o);
}

// Typing: a character, then Backspace, so the text keeps its length.
void type_key(benchmark::State& state, bool text_mode) {
    rt::EditId id = open_on(static_cast<std::size_t>(state.range(0)), text_mode);
    bool character = true;
    for (auto _ : state) {
        rt::send_edit_key(id, character ? 'x' : rt::key::Backspace);
        character = !character;
    }
}

void BM_TypeKey(benchmark::State& state) { type_key(state, false); }
void BM_TypeKeyTextMode(benchmark::State& state) { type_key(state, true); }

// Moving: down a row, then up again.
void BM_MoveKey(benchmark::State& state) {
    rt::EditId id = open_on(static_cast<std::size_t>(state.range(0)), false);
    bool down = true;
    for (auto _ : state) {
        rt::send_edit_key(id, down ? rt::key::Down : rt::key::Up);
        down = !down;
    }
}

}  // namespace

BENCHMARK(BM_TypeKey)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(BM_TypeKeyTextMode)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(BM_MoveKey)->Arg(4 << 10)->Arg(64 << 10);
