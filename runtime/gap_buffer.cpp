#include "runtime/gap_buffer.h"

#include <algorithm>
#include <cstring>

namespace rt {

GapBuffer::GapBuffer(std::string_view text) : buf_(text.begin(), text.end()) {
    gap_start_ = gap_end_ = buf_.size();
}

void GapBuffer::move_gap(std::size_t pos) {
    if (pos < gap_start_) {
        std::size_t n = gap_start_ - pos;
        std::memmove(buf_.data() + gap_end_ - n, buf_.data() + pos, n);
        gap_start_ -= n;
        gap_end_ -= n;
    } else if (pos > gap_start_) {
        std::size_t n = pos - gap_start_;
        std::memmove(buf_.data() + gap_start_, buf_.data() + gap_end_, n);
        gap_start_ += n;
        gap_end_ += n;
    }
}

void GapBuffer::insert(std::size_t pos, std::string_view s) {
    move_gap(pos);
    if (gap() < s.size()) {
        std::size_t grow = std::max(s.size(), buf_.size() / 2 + 64);
        std::size_t tail = buf_.size() - gap_end_;
        buf_.resize(buf_.size() + grow);
        std::memmove(buf_.data() + buf_.size() - tail, buf_.data() + gap_end_, tail);
        gap_end_ = buf_.size() - tail;
    }
    std::memcpy(buf_.data() + gap_start_, s.data(), s.size());
    gap_start_ += s.size();
}

void GapBuffer::erase(std::size_t from, std::size_t to) {
    if (to <= from) return;
    move_gap(from);
    gap_end_ += to - from;
}

std::string GapBuffer::substr(std::size_t from, std::size_t to) const {
    std::string out;
    out.reserve(to > from ? to - from : 0);
    for (std::size_t i = from; i < to; ++i) out += at(i);
    return out;
}

std::string GapBuffer::str() const {
    std::string out(buf_.data(), gap_start_);
    out.append(buf_.data() + gap_end_, buf_.size() - gap_end_);
    return out;
}

}  // namespace rt
