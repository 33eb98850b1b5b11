// The terminal key decoder on any bytes: no crash, no hang, only keys that
// exist come out, and a pause leaves nothing pending. The first byte gives
// the length of the bursts the rest is fed in (0: one burst).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/key_decoder.h"

namespace {

bool known(rt::KeyToken t) {
    if (t >= 0 && t < 0x100) return true;
    rt::KeyToken base = t & ~(rt::phys::ShiftMod | rt::phys::CtrlMod | rt::phys::AltMod);
    return (base >= rt::phys::Up && base <= rt::phys::Backspace) ||
           (base >= rt::phys::F(1) && base <= rt::phys::F(24));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t burst = data[0];
    rt::KeyDecoder decoder;
    auto drain = [&] {
        while (auto t = decoder.take())
            if (!known(*t)) std::abort();
    };
    for (std::size_t i = 1; i < size; ++i) {
        decoder.feed(data[i]);
        if (burst && i % burst == 0) {
            decoder.end_of_burst();
            if (decoder.pending()) std::abort();
        }
        drain();
    }
    decoder.end_of_burst();
    if (decoder.pending()) std::abort();
    drain();
    return 0;
}
