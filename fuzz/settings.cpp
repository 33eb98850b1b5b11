// The settings parser on any text: no crash, no hang, and what it reads is
// written back as a text that reads the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kit/settings_store.h"
#include "runtime/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rt::settings;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const Schema& schema = kit::kit_settings_schema();
    auto entries = parse_settings(text, schema);
    for (const Entry& e : entries) {
        const EntryKind* kind = nullptr;
        for (const EntryKind& k : schema)
            if (k.name == e.name) kind = &k;
        if (!kind || kind->args.size() != e.args.size()) std::abort();
        for (std::size_t i = 0; i < e.args.size(); ++i)
            if (std::holds_alternative<long>(e.args[i]) != (kind->args[i] == Arg::integer)) std::abort();
    }
    auto written = format_settings(entries, schema);
    auto again = parse_settings(written, schema);
    if (again.size() != entries.size() || format_settings(again, schema) != written) std::abort();
    return 0;
}
