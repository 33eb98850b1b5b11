// A byte buffer with a gap at the place of the last change, so that typing
// at one place costs the same however long the text is. It knows where its
// line breaks (LF, CR) and blanks (space, tab) are, so that finding the
// line or the next blank around a place does not read the text between.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class GapBuffer {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    explicit GapBuffer(std::string_view text = {});

    std::size_t size() const { return buf_.size() - gap(); }
    char at(std::size_t i) const { return i < gap_start_ ? buf_[i] : buf_[i + gap()]; }
    void set(std::size_t i, char c);
    void insert(std::size_t pos, std::string_view s);
    void erase(std::size_t from, std::size_t to);
    std::string str() const;
    std::string substr(std::size_t from, std::size_t to) const;
    void append_to(std::string& out, std::size_t from, std::size_t to) const;

    // The first line break at or after p (size() when none), the last one
    // before p (npos when none), and how many lie before p.
    std::size_t next_break(std::size_t p) const { return found(breaks_.first_from(p, size())); }
    std::size_t prev_break(std::size_t p) const { return breaks_.last_before(p, size()); }
    std::size_t breaks_before(std::size_t p) const { return breaks_.count_before(p, size()); }
    // The first blank at or after p; size() when none.
    std::size_t next_blank(std::size_t p) const { return found(blanks_.first_from(p, size())); }

    static bool is_break(char c) { return c == '\n' || c == '\r'; }
    static bool is_blank(char c) { return c == ' ' || c == '\t'; }

private:
    // The ascending places of the bytes of one kind, with a gap of their own:
    // those before it by place, those after it by their distance to the end
    // of the text, so that a change at the gap moves none of them.
    class Places {
    public:
        void move_gap(std::size_t g, std::size_t n);
        void insert(std::size_t pos, std::string_view s, std::size_t n, bool (*kind)(char));
        void erase(std::size_t from, std::size_t to, std::size_t n);
        void set(std::size_t i, bool was, bool now, std::size_t n);
        std::size_t first_from(std::size_t p, std::size_t n) const;
        std::size_t last_before(std::size_t p, std::size_t n) const;
        std::size_t count_before(std::size_t p, std::size_t n) const;

    private:
        std::size_t gap_ = 0;
        std::vector<std::size_t> before_;  // places < gap_, ascending
        std::vector<std::size_t> after_;   // n - place for places >= gap_, ascending (nearest last)
    };

    std::size_t found(std::size_t p) const { return p == npos ? size() : p; }
    std::size_t gap() const { return gap_end_ - gap_start_; }
    void move_gap(std::size_t pos);
    std::vector<char> buf_;
    std::size_t gap_start_ = 0, gap_end_ = 0;
    Places breaks_, blanks_;
};

}  // namespace rt
