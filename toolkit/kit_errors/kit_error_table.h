// The kit's error message table: the text of every error number the kit
// expects, "Error No : " and the number for any other. Only the kit links
// it; it reaches the error report dialog as the kit's error_text hook.
#pragma once

#include <string>

namespace tk {

std::string error_text(int code);

}  // namespace tk
