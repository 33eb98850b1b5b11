// ZUVO.PRG: the catalog program, run as <name>.EXE.
#include "runtime/error.h"
#include "runtime/system.h"

int main() {
    return rt::run_program([] { rt::fail_startup("The catalog program is not built yet."); });
}
