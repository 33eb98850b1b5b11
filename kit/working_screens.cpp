// Where the working screens (section editor, help viewer and index,
// Revise\Organize, edit lines) put their parts into the kit.
#include "kit/screens.h"

namespace kit {

void install_working_screens() { install_screens(WorkingScreens{}); }

}  // namespace kit
