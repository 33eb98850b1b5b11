// Inside the runtime: the test hook of rt::db::set_step_hook, called at the
// steps of database files and replacement files that it names.
#pragma once

#include <string_view>

namespace rt::detail {

void at_step(std::string_view step);

}  // namespace rt::detail
