#include "toolkit/program_hooks.h"

#include <utility>

namespace tk {
namespace {

ProgramHooks& stored() {
    static ProgramHooks hooks;
    return hooks;
}

}  // namespace

void install_program_hooks(ProgramHooks hooks) { stored() = std::move(hooks); }

const ProgramHooks& program_hooks() { return stored(); }

}  // namespace tk
