// The numbered errors that the product checker and the script compiler
// record, each at a byte position of the text they were given.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace cs {

struct TextError {
    int code = 0;
    std::size_t position = 0;
    bool operator==(const TextError&) const = default;
};

// Errors in the order recorded; taken oldest first.
class TextErrors {
public:
    void add(int code, std::size_t position) { errors_.push_back({code, position}); }
    bool empty() const { return errors_.empty(); }
    std::optional<TextError> take() {
        if (errors_.empty()) return std::nullopt;
        TextError e = errors_.front();
        errors_.pop_front();
        return e;
    }

private:
    std::deque<TextError> errors_;
};

}  // namespace cs
