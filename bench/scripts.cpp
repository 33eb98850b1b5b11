// Checking product texts and compiling scripts: the cost should grow with
// the length of the text, not with its square.
#include <benchmark/benchmark.h>

#include <string>

#include "catalog_store/products/product_checker.h"
#include "catalog_store/scripts/script_compiler.h"

namespace {

// Each item is a ">" line with name and price, then two description lines. The price wraps at 500,
// so item 500 costs $0.95 again and prices stay short at every size.
std::string product_text(int items) {
    std::string text;
    for (int i = 0; i < items; ++i)
        text += ">Item number " + std::to_string(i) + " $" + std::to_string(i % 500) +
                ".95\nA longer description of the item\nover two lines.\n";
    return text;
}

// Every statement names places and takes a percentage of the one before.
std::string shipping_script(int statements) {
    // S0 stands outside the loop because it has no predecessor to take a percentage of; statement
    // 1 then refers to S0, statement 2 to S1.
    std::string text = "S0: $5 TO CA, OR, WA; $7 TO NEW YORK\n";
    for (int i = 1; i < statements; ++i)
        text += 'S' + std::to_string(i) + ": $4.50, 2% ON PRODUCT TO CA, NEVADA;\n  10% ON S" +
                std::to_string(i - 1) + " TO NY, NEW JERSEY, TX; $1 TO DC\n";
    return text;
}

void CheckProductText(benchmark::State& state) {
    // The longest name at 100,000 items, "Item number 99999", has 17 characters, well within this
    // limit.
    cs::set_maximum_line_item_length(40);
    const std::string text = product_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto items = cs::check_product_text(text);
        if (!items) state.SkipWithError("rejected");
        benchmark::DoNotOptimize(items);
    }
    // Bytes per second should stay roughly level across the sizes if the cost is linear.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(CheckProductText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void CompileShippingScript(benchmark::State& state) {
    const std::string text = shipping_script(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto statements = cs::compile_shipping_script(text);
        if (!statements) state.SkipWithError("did not compile");
        benchmark::DoNotOptimize(statements);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// Ten times the statements should take about ten times as long; quadratic cost would show as about
// a hundred.
BENCHMARK(CompileShippingScript)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
