/*
 * Looks up one record by index name and key through SQLite, hands its bytes to a callback, and
 * writes the result back under the same record number. The read statement ends before the callback
 * runs, and the update is a statement of its own. Each failure along the way gives false.
 */
#include "tests/support/db_edit.h"

#include <sqlite3.h>

#include <memory>

namespace zuvo_test {

bool edit_keyed_record(const std::filesystem::path& file, const std::string& index, const std::string& key,
                       const std::function<void(std::string& bytes)>& edit) {
    // Without the create flag a missing file is an error, not a new empty database.
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite can give back a handle even when opening fails, so it is owned before rc is looked
    // at.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK) return false;
    sqlite3_stmt* raw_stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(),
                           "SELECT r.ref, r.data FROM keys k JOIN trees t ON t.id = k.tree JOIN records r ON r.ref = "
                           "k.ref WHERE t.name = ?1 AND k.key = ?2",
                           -1, &raw_stmt, nullptr) != SQLITE_OK)
        return false;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> find(raw_stmt, sqlite3_finalize);
    // Both names are bound as blobs; SQLite never finds a blob equal to a text value, so binding
    // them as text would change which rows match.
    sqlite3_bind_blob(find.get(), 1, index.data(), static_cast<int>(index.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(find.get(), 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(find.get()) != SQLITE_ROW) return false;
    const sqlite3_int64 ref = sqlite3_column_int64(find.get(), 0);
    const auto* data = static_cast<const char*>(sqlite3_column_blob(find.get(), 1));
    // SQLite gives a null pointer for a blob of length zero, and a std::string must not be built
    // from null.
    std::string bytes(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(find.get(), 1)));
    // Ends the read before foreign code runs, so that this statement holds no read lock during the
    // edit.
    find.reset();
    edit(bytes);
    if (sqlite3_prepare_v2(db.get(), "UPDATE records SET data = ?2 WHERE ref = ?1", -1, &raw_stmt, nullptr) !=
        SQLITE_OK)
        return false;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> update(raw_stmt, sqlite3_finalize);
    sqlite3_bind_int64(update.get(), 1, ref);
    sqlite3_bind_blob(update.get(), 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    // An UPDATE that matches no row also ends in SQLITE_DONE, so the count of changed rows is
    // checked too.
    return sqlite3_step(update.get()) == SQLITE_DONE && sqlite3_changes(db.get()) == 1;
}

}  // namespace zuvo_test
