// The number of the run-time error an operation raises, 0 when it raises none.
#pragma once

#include <functional>

#include "runtime/error.h"

namespace zuvo_test {

inline int error_of(const std::function<void()>& f) { return rt::trap(f).value_or(0); }

}  // namespace zuvo_test
