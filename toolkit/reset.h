// Puts every store of the toolkit back to its start (program start, tests).
#pragma once

namespace tk {

void reset_toolkit();

}  // namespace tk
