// ZUVO.PRG: the catalog program, run as <name>.EXE beside <name>.DAT.
#include "catalog_program/startup.h"
#include "ordering/link.h"
#include "runtime/system.h"

int main() {
    return rt::run_program([] {
        ord::install_ordering_link();
        cp::run_catalog_program();
    });
}
