// A byte buffer with a gap at the place of the last change, so that typing
// at one place costs the same however long the text is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class GapBuffer {
public:
    explicit GapBuffer(std::string_view text = {});

    std::size_t size() const { return buf_.size() - gap(); }
    char at(std::size_t i) const { return i < gap_start_ ? buf_[i] : buf_[i + gap()]; }
    void set(std::size_t i, char c) { (i < gap_start_ ? buf_[i] : buf_[i + gap()]) = c; }
    void insert(std::size_t pos, std::string_view s);
    void erase(std::size_t from, std::size_t to);
    std::string str() const;
    std::string substr(std::size_t from, std::size_t to) const;

private:
    std::size_t gap() const { return gap_end_ - gap_start_; }
    void move_gap(std::size_t pos);
    std::vector<char> buf_;
    std::size_t gap_start_ = 0, gap_end_ = 0;
};

}  // namespace rt
