// Edits a database file of ours as an SQLite shell would, beside the
// programs: the record under a key of an index, changed byte for byte.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace zuvo_test {

// The stored bytes of the record that the index `index` holds under `key`,
// given to `edit` and written back. False when there is no such record or
// the file cannot be written.
bool edit_keyed_record(const std::filesystem::path& file, const std::string& index, const std::string& key,
                       const std::function<void(std::string& bytes)>& edit);

}  // namespace zuvo_test
