/*
 * Keeps the text in one array with a movable hole: an insert or erase brings the hole to the place
 * of the change, then fills or widens it. Two Places follow the same edits for line breaks and
 * blanks, each with a gap that may stand elsewhere than the buffer's. They turn stored distances
 * into places by the text size n, so insert and erase update them first, while size() still gives
 * the old size.
 */
#include "runtime/gap_buffer.h"

#include <algorithm>
#include <cstring>

namespace rt {

// ------------------------------------------------------------------ places

void GapBuffer::Places::move_gap(std::size_t g, std::size_t n) {
    // The entry nearest the gap is at the back of both vectors, so entries pass from back to back.
    // With n = 10, after_ {2, 5} means places 8 and 5; g = 6 moves place 5 to before_.
    while (!after_.empty() && n - after_.back() < g) {
        before_.push_back(n - after_.back());
        after_.pop_back();
    }
    while (!before_.empty() && before_.back() >= g) {
        after_.push_back(n - before_.back());
        before_.pop_back();
    }
    gap_ = g;
}

// n is the size before the insert. What is in after_ stays right, since the distance to the end
// does not change for the bytes behind pos.
void GapBuffer::Places::insert(std::size_t pos, std::string_view s, std::size_t n, bool (*kind)(char)) {
    move_gap(pos, n);
    for (std::size_t k = 0; k < s.size(); ++k)
        if (kind(s[k])) before_.push_back(pos + k);
    gap_ = pos + s.size();
}

// n is the size before the erase. The places to drop are then at the back of after_; the others
// keep their distance to the end.
void GapBuffer::Places::erase(std::size_t from, std::size_t to, std::size_t n) {
    move_gap(from, n);
    while (!after_.empty() && n - after_.back() < to) after_.pop_back();
}

// With the gap just behind i, a place i already known is the last of before_, so one pop or push
// does it and the order stays ascending.
void GapBuffer::Places::set(std::size_t i, bool was, bool now, std::size_t n) {
    if (was == now) return;
    move_gap(i + 1, n);
    if (was) before_.pop_back();
    else before_.push_back(i);
}

// p must be at most n, here and in the two methods below: n - p is unsigned and would wrap.
std::size_t GapBuffer::Places::first_from(std::size_t p, std::size_t n) const {
    if (p < gap_) {
        auto it = std::lower_bound(before_.begin(), before_.end(), p);
        if (it != before_.end()) return *it;
        return after_.empty() ? npos : n - after_.back();
    }
    // After the gap a place q >= p is a distance n - q <= n - p; the first
    // is the greatest such distance.
    auto it = std::upper_bound(after_.begin(), after_.end(), n - p);
    return it == after_.begin() ? npos : n - *(it - 1);
}

std::size_t GapBuffer::Places::last_before(std::size_t p, std::size_t n) const {
    if (p <= gap_) {
        auto it = std::lower_bound(before_.begin(), before_.end(), p);
        return it == before_.begin() ? npos : *(it - 1);
    }
    // Distances above n - p are places before p, the first of them the nearest. With n = 10, p = 7
    // and after_ {2, 4}, the 4 is found: place 6.
    auto it = std::upper_bound(after_.begin(), after_.end(), n - p);
    if (it != after_.end()) return n - *it;
    return before_.empty() ? npos : before_.back();
}

std::size_t GapBuffer::Places::count_before(std::size_t p, std::size_t n) const {
    if (p <= gap_) return static_cast<std::size_t>(std::lower_bound(before_.begin(), before_.end(), p) - before_.begin());
    return before_.size() +
           static_cast<std::size_t>(after_.end() - std::upper_bound(after_.begin(), after_.end(), n - p));
}

// ------------------------------------------------------------------ buffer

GapBuffer::GapBuffer(std::string_view text) : buf_(text.begin(), text.end()) {
    gap_start_ = gap_end_ = buf_.size();
    breaks_.insert(0, text, 0, is_break);
    blanks_.insert(0, text, 0, is_blank);
}

// The bytes between the old and new place cross the gap; the ranges may overlap, hence memmove.
// For a gap from 5 to 9 and pos 3, bytes 3 and 4 go to 7 and 8, and the gap is 3 to 7.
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

void GapBuffer::set(std::size_t i, char c) {
    // The old byte must be classified before c overwrites it.
    char& byte = i < gap_start_ ? buf_[i] : buf_[i + gap()];
    breaks_.set(i, is_break(byte), is_break(c), size());
    blanks_.set(i, is_blank(byte), is_blank(c), size());
    byte = c;
}

void GapBuffer::insert(std::size_t pos, std::string_view s) {
    breaks_.insert(pos, s, size(), is_break);
    blanks_.insert(pos, s, size(), is_blank);
    move_gap(pos);
    if (gap() < s.size()) {
        // Growing by at least half the buffer keeps reallocations rare over many small inserts.
        std::size_t grow = std::max(s.size(), buf_.size() / 2 + 64);
        std::size_t tail = buf_.size() - gap_end_;
        buf_.resize(buf_.size() + grow);
        // The tail goes to the new end, so that the added room joins the gap.
        std::memmove(buf_.data() + buf_.size() - tail, buf_.data() + gap_end_, tail);
        gap_end_ = buf_.size() - tail;
    }
    std::memcpy(buf_.data() + gap_start_, s.data(), s.size());
    gap_start_ += s.size();
}

void GapBuffer::erase(std::size_t from, std::size_t to) {
    if (to <= from) return;
    breaks_.erase(from, to, size());
    blanks_.erase(from, to, size());
    move_gap(from);
    // The erased bytes stay in buf_ but now lie inside the gap.
    gap_end_ += to - from;
}

std::string GapBuffer::substr(std::size_t from, std::size_t to) const {
    std::string out;
    append_to(out, from, to);
    return out;
}

void GapBuffer::append_to(std::string& out, std::size_t from, std::size_t to) const {
    if (to <= from) return;
    if (from < gap_start_) out.append(buf_.data() + from, std::min(to, gap_start_) - from);
    if (to > gap_start_) {
        std::size_t at = std::max(from, gap_start_);
        out.append(buf_.data() + at + gap(), to - at);
    }
}

std::string GapBuffer::str() const {
    std::string out(buf_.data(), gap_start_);
    out.append(buf_.data() + gap_end_, buf_.size() - gap_end_);
    return out;
}

}  // namespace rt
