#include "toolkit/text/sort.h"

#include <algorithm>
#include <unordered_set>

#include "runtime/strings.h"

namespace tk {

// The order is that of an insertion into an unbalanced binary tree in which
// a text no later than a node goes left; a stable sort with ties taken in
// reverse list order gives the same result without the tree's quadratic
// cost on a list that is already in order.
std::vector<std::string> sort_strings(const std::vector<std::string>& list) {
    struct Entry {
        std::string upper;
        std::size_t index;
    };
    std::vector<Entry> entries;
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (seen.insert(list[i]).second) entries.push_back({rt::to_upper(list[i]), i});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        int c = a.upper.compare(b.upper);
        return c != 0 ? c < 0 : a.index > b.index;
    });
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto& e : entries) out.push_back(list[e.index]);
    return out;
}

}  // namespace tk
