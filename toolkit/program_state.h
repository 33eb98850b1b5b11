// What each program keeps the same way: its on-screen object stack, the
// names of its object kinds, and the start state that Quit gives back.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/symbol.h"

namespace tk {

// One entry per open screen element that takes keys; an object is its kind.
template <class Kind>
class ObjectStack {
public:
    // Adds the object in front; a second object of a kind stacks.
    void push(Kind kind) { stack_.push_back(kind); }
    // Removes the newest object of the kind (not necessarily the top one);
    // fails when there is none.
    bool remove(Kind kind) {
        auto it = std::find(stack_.rbegin(), stack_.rend(), kind);
        if (it == stack_.rend()) return false;
        stack_.erase(std::next(it).base());
        return true;
    }
    std::optional<Kind> top() const {
        if (stack_.empty()) return std::nullopt;
        return stack_.back();
    }
    std::vector<Kind> newest_first() const { return {stack_.rbegin(), stack_.rend()}; }
    void clear() { stack_.clear(); }

private:
    std::vector<Kind> stack_;  // oldest first
};

// The symbols ("s_pulldn", ...) by which the toolkit names a program's kinds.
template <class Kind, std::size_t N>
struct KindNames {
    std::array<std::pair<Kind, const char*>, N> names;

    Symbol symbol(Kind kind) const {
        for (const auto& [k, s] : names)
            if (k == kind) return s;
        return {};
    }
    std::optional<Kind> kind(const Symbol& symbol) const {
        for (const auto& [k, s] : names)
            if (symbol == s) return k;
        return std::nullopt;
    }
};

struct ScreenDimensions {
    int rows = 0;
    int cols = 0;
};

// The directory and screen size a program found at start; the first one
// recorded is the one given back.
class StartState {
public:
    void record_path(std::string path) { paths_.push_back(std::move(path)); }
    void record_dimensions(int rows, int cols) { dimensions_.push_back({rows, cols}); }
    std::optional<std::string> path() const {
        if (paths_.empty()) return std::nullopt;
        return paths_.front();
    }
    std::optional<ScreenDimensions> dimensions() const {
        if (dimensions_.empty()) return std::nullopt;
        return dimensions_.front();
    }
    void clear() { *this = StartState{}; }

private:
    std::vector<std::string> paths_;
    std::vector<ScreenDimensions> dimensions_;
};

}  // namespace tk
