// One key on the item screen (a move, a typed digit, a commit) on a
// category of 5,000 items against one of 50, every item of both ordered.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/ordering_catalog.h"
#include "ordering/item_screen.h"

namespace {

constexpr int kUp = 0x105, kDown = 0x106, kEnter = 0x0D, kEsc = 0x1B, kBackspace = 0x11B;

const std::map<std::string, int> kCategories = {{"Big", 5000}, {"Small", 50}};

ord_bench::BenchCatalog& catalog() {
    static auto c = [] {
        auto made = std::make_unique<ord_bench::BenchCatalog>(kCategories);
        made->order_all(kCategories);
        return made;
    }();
    return *c;
}

std::string category_of(const benchmark::State& state) { return state.range(0) == 5000 ? "Big" : "Small"; }

// Opens the list on a middle row of its first page, runs the keys, closes it.
template <class F>
void on_item_screen(benchmark::State& state, F&& keys) {
    catalog();
    if (!ord::run_item_list(category_of(state))) {
        state.SkipWithError("no item screen");
        return;
    }
    for (int i = 0; i < 5; ++i) ord::item_list_key(kDown);
    for (auto _ : state) keys();
    ord::item_list_key(kEsc);
}

void BM_MoveKey(benchmark::State& state) {
    on_item_screen(state, [] {
        ord::item_list_key(kDown);
        ord::item_list_key(kUp);
    });
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_DigitKey(benchmark::State& state) {
    on_item_screen(state, [] {
        ord::item_list_key('7');
        ord::item_list_key(kBackspace);
    });
    state.SetItemsProcessed(state.iterations() * 2);
}

// The row's quantity 2 made 23, then 2 again: two commits onto the loaded
// order, each a write of the order file.
void BM_CommitKey(benchmark::State& state) {
    on_item_screen(state, [] {
        ord::item_list_key('3');
        ord::item_list_key(kEnter);
        ord::item_list_key(kBackspace);
        ord::item_list_key(kEnter);
    });
    state.SetItemsProcessed(state.iterations() * 2);
}

BENCHMARK(BM_MoveKey)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DigitKey)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitKey)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
