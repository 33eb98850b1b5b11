// Build-time tool: writes the kit's help database "ZUVO.HLP" from the help
// texts of the source tree.
//
//   make_help_db <ZUVO.HLP> <topics directory> <files directory>
//
// Each topics/*.txt holds one topic: its first line is the topic key, then
// one blank line, then the text. Each *.HLP file of the files directory
// becomes a topic of its own name that refers to the file (help_file); the
// build ships those files beside the kit. Every key goes into the index
// "help". Exit code 1 with a message on stderr when a text is malformed or a
// key is given twice.
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "runtime/cp437.h"
#include "runtime/database.h"
#include "runtime/error.h"
#include "runtime/files.h"

namespace {

constexpr int kKeyLength = 48;
constexpr int kNodeOrder = 4;
constexpr std::string_view kChain = "help";
constexpr std::string_view kIndex = "help";

struct Failure {
    std::string text;
};

std::string without_cr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

// The key and text of one topic file.
std::pair<std::string, std::string> parse_topic(const std::string& file, const std::string& bytes) {
    std::string all = rt::utf8_to_cp437(without_cr(bytes));
    auto eol = all.find('\n');
    if (eol == std::string::npos || eol == 0) throw Failure{file + ": the first line must be the topic key"};
    std::string key = all.substr(0, eol);
    if (all.compare(eol, 2, "\n\n") != 0) throw Failure{file + ": a blank line must follow the topic key"};
    std::string text = all.substr(eol + 2);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty()) throw Failure{file + ": the topic has no text"};
    return {key, text};
}

std::string joined(const std::string& dir, const std::string& name) {
    if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) return dir + name;
    return dir + "/" + name;
}

void build(const std::string& out, const std::string& topics_dir, const std::string& files_dir) {
    std::map<std::string, rt::Term> topics;
    auto add = [&](const std::string& key, rt::Term entry, const std::string& from) {
        if (key.size() > static_cast<std::size_t>(kKeyLength))
            throw Failure{from + ": the topic key \"" + key + "\" is longer than " + std::to_string(kKeyLength)};
        if (!topics.emplace(key, std::move(entry)).second)
            throw Failure{from + ": the topic \"" + key + "\" is given twice"};
    };
    for (const auto& e : rt::find_files(joined(topics_dir, "*.txt"))) {
        std::string file = joined(topics_dir, e.name);
        auto [key, text] = parse_topic(file, rt::read_file(file));
        add(key, rt::HelpStr{text}, file);
    }
    for (const auto& e : rt::find_files(joined(files_dir, "*.HLP"))) add(e.name, rt::HelpFile{e.name}, e.name);
    if (topics.empty()) throw Failure{"no help topics in " + topics_dir};

    // Written beside the target and put in its place once complete.
    using namespace rt::db;
    const std::string scratch = out + ".NEW";
    create_database(Selector::hyperhelp, scratch);
    {
        Transaction t(Selector::hyperhelp);
        IndexHandle index = create_index(Selector::hyperhelp, kIndex, kKeyLength, kNodeOrder);
        for (const auto& [key, entry] : topics) insert_key(index, key, append_record(Selector::hyperhelp, kChain, entry));
        t.commit();
    }
    close_database(Selector::hyperhelp);
    replace_database(scratch, out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_help_db <ZUVO.HLP> <topics directory> <files directory>\n");
        return 2;
    }
    try {
        build(argv[1], argv[2], argv[3]);
    } catch (const Failure& f) {
        std::fprintf(stderr, "make_help_db: %s\n", f.text.c_str());
        return 1;
    } catch (const rt::RtError& e) {
        std::fprintf(stderr, "make_help_db: run-time error %d\n", e.code());
        return 1;
    }
    return 0;
}
