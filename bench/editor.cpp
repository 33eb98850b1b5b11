// One key in an edit object on a 4 KiB text and on a 64 KiB text, and in
// the middle of one line of 64 bytes and of 64 KiB: the cost should not grow
// with the text or the line.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/editor.h"
#include "runtime/headless.h"
#include "runtime/keys.h"
#include "runtime/windows.h"

namespace {

rt::EditId open_on(std::size_t bytes, bool text_mode, bool one_line = false) {
    rt::start_headless();
    rt::make_window(1, 0x07, 0x07, "", 3, 0, 20, 80, true, rt::kCentredTitle, rt::kSingleFrame);
    std::string text;
    while (text.size() < bytes)
        text += one_line ? (text_mode ? "Aline-without-blanks-" : "A line without an end, ")
                         : "A line of the text that is being edited, sixty-odd characters.\n";
    text.resize(bytes);
    rt::EditOptions o;
    o.start = bytes / 2;
    o.status_line = true;
    o.text_mode = text_mode;
    return rt::open_edit(text, o);
}

// Typing: a character, then Backspace, so the text keeps its length.
void type_key(benchmark::State& state, bool text_mode, bool one_line = false) {
    rt::EditId id = open_on(static_cast<std::size_t>(state.range(0)), text_mode, one_line);
    bool character = true;
    for (auto _ : state) {
        rt::send_edit_key(id, character ? 'x' : rt::key::Backspace);
        character = !character;
    }
}

void BM_TypeKey(benchmark::State& state) { type_key(state, false); }
void BM_TypeKeyTextMode(benchmark::State& state) { type_key(state, true); }
void BM_TypeKeyInLine(benchmark::State& state) { type_key(state, false, true); }
void BM_TypeKeyInLineTextMode(benchmark::State& state) { type_key(state, true, true); }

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
BENCHMARK(BM_TypeKeyInLine)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_TypeKeyInLineTextMode)->Arg(64)->Arg(64 << 10);
