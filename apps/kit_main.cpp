// ZUVO: the authoring kit.
#include "kit/startup.h"
#include "runtime/system.h"

int main() { return rt::run_program(kit::kit_entry); }
