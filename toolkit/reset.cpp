#include "toolkit/reset.h"

#include "toolkit/windows/named_windows.h"

namespace tk {

void reset_toolkit() {
    reset_named_windows();
}

}  // namespace tk
