/*
 * Queues scripted keys, hands them out in order and installs itself as the back end.
 */
#include "runtime/headless.h"

#include <memory>

#include "runtime/system.h"
#include "runtime/windows.h"

namespace rt {

// Waiting on an empty queue would never end, so a blocking read throws.
std::optional<KeyToken> HeadlessBackend::next_key(bool block) {
    if (keys_.empty()) {
        if (block) throw InputExhausted{};
        return std::nullopt;
    }
    KeyToken t = keys_.front();
    keys_.pop_front();
    return t;
}

// The decoder lives for one call, so an escape sequence must come whole.
void HeadlessBackend::type_bytes(std::string_view bytes) {
    KeyDecoder d;
    for (char c : bytes) d.feed(static_cast<std::uint8_t>(c));
    d.end_of_burst();
    while (auto t = d.take()) keys_.push_back(*t);
}

void HeadlessBackend::type_code(int code) { keys_.push_back(raw_code(code)); }

HeadlessBackend& start_headless() {
    auto b = std::make_unique<HeadlessBackend>();
    HeadlessBackend& ref = *b;
    install_backend(std::move(b));
    return ref;
}

}  // namespace rt
