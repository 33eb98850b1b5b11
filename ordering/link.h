// Hands the catalog program's shell the ordering operations it calls
// (start-up, Select, View, Printer, File, the title panel's subtotal).
#pragma once

namespace ord {

// Fills the shell's ordering link; called before run_catalog_program.
void install_ordering_link();

}  // namespace ord
