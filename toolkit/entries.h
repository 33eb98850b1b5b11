// Lookups in a component's store of named entries, kept oldest first: the
// first entry whose name is the symbol wins.
#pragma once

#include <algorithm>
#include <vector>

#include "toolkit/symbol.h"

namespace tk {

template <class T>
T* first_entry(std::vector<T>& entries, const Symbol& name) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const T& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

template <class T>
const T* first_entry(const std::vector<T>& entries, const Symbol& name) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const T& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

// Removes the first entry of the name; false when there is none.
template <class T>
bool remove_first_entry(std::vector<T>& entries, const Symbol& name) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const T& e) { return e.name == name; });
    if (it == entries.end()) return false;
    entries.erase(it);
    return true;
}

template <class T>
void remove_entries(std::vector<T>& entries, const Symbol& name) {
    std::erase_if(entries, [&](const T& e) { return e.name == name; });
}

}  // namespace tk
