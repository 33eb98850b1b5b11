// The Tax and Shipping script compiler.
//
// A script is one or more statements "header: body"; a later statement
// begins at the start of the line that holds its colon. The body is
// descriptions separated by ";", each "charges preposition places", the
// preposition IN in a Tax script and TO in a Shipping script. A failed
// compile records its errors (codes 3005-3019, positions as byte offsets in
// the script text); script_error_result hands them out, earliest first.
#pragma once

#include <optional>
#include <string_view>

#include "catalog_store/text_errors.h"
#include "runtime/terms.h"

namespace cs {

std::optional<rt::StatementList> compile_tax_script(std::string_view text);
std::optional<rt::StatementList> compile_shipping_script(std::string_view text);

using ScriptError = TextError;

// Takes the earliest error left from the last compile; nothing when none is
// left (always so after a successful compile).
std::optional<ScriptError> script_error_result();

}  // namespace cs
