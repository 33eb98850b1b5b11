// The help database "ZUVO.HLP": topics by name in the index "help", each a
// text or the name of a help file.
#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/catalog_db/manager.h"
#include "runtime/files.h"
#include "runtime/record_codec.h"
#include "toolkit/text/sort.h"

namespace cs {

using namespace detail;

namespace {

// A help file is a plain name in the kit's own directory.
bool plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // A second character ":" marks a drive prefix, as in "C:HELP", which would lead out of the
    // directory without any slash.
    if (name.size() >= 2 && name[1] == ':') return false;
    return name.find_first_of("\\/") == std::string_view::npos;
}

}  // namespace

// Has to run before open_help_db, which opens nothing unless the place recorded here is kInFile.
void set_help_location(const tk::Symbol& place) { manager().help_location = place; }

bool open_help_db(std::string_view file) {
    Manager& m = manager();
    if (!m.help_location || *m.help_location != kInFile) return false;
    if (!reported([&] { rt::db::open_database(kHelp, file); })) return false;
    rt::db::IndexHandle index;
    if (!reported([&] { index = rt::db::open_index(kHelp, "help"); })) {
        // The database is already open at this point, so it is closed again. The manager gets its
        // handle only after both opens have worked.
        rt::db::close_database(kHelp);
        return false;
    }
    m.help_index = index;
    return true;
}

std::optional<std::string> help_text(std::string_view topic) {
    Manager& m = manager();
    if (!m.help_index) return std::nullopt;
    std::optional<rt::Term> entry;
    // Finding and fetching share one trap: an error is shown and gives nothing, while an unknown
    // topic gives nothing without a message.
    if (!reported([&] {
            if (auto ref = rt::db::find_key(*m.help_index, topic)) entry = rt::db::fetch_record(kHelp, *ref);
        }))
        return std::nullopt;
    if (!entry) return std::nullopt;
    if (auto* text = std::get_if<rt::HelpStr>(&*entry)) return text->text;
    auto* file = std::get_if<rt::HelpFile>(&*entry);
    if (!file) {
        report(rt::kErrBadRecord);
        return std::nullopt;
    }
    // The name comes out of a database record, so it is checked before it is used to read from
    // disk.
    if (!plain_file_name(file->name)) {
        report(kErrHelpFileName);
        return std::nullopt;
    }
    std::string text;
    if (!reported([&] { text = rt::read_text_file(file->name); })) return std::nullopt;
    return text;
}

std::optional<std::vector<std::string>> help_topic_list() {
    Manager& m = manager();
    if (!m.help_index) return std::nullopt;
    std::vector<std::string> topics;
    if (!reported([&] {
            for (auto e = rt::db::first_key(*m.help_index); e; e = rt::db::next_key(*m.help_index))
                topics.push_back(e->key);
        }))
        return std::nullopt;
    // An index without topics gives the same result as one that is not open, so callers never
    // receive an empty list.
    if (topics.empty()) return std::nullopt;
    return tk::sort_strings(topics);
}

}  // namespace cs
