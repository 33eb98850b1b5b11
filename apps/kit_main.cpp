// ZUVO: the authoring kit.
#include "runtime/error.h"
#include "runtime/system.h"

int main() {
    return rt::run_program([] { rt::fail_startup("The authoring kit is not built yet."); });
}
