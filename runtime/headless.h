// A back end without a terminal: tests type keys and read the screen back.
#pragma once

#include <deque>
#include <string_view>

#include "runtime/screen.h"
#include "runtime/keys.h"

namespace rt {

// Thrown by read_key when a headless script has no more keys.
struct InputExhausted {};

class HeadlessBackend : public Backend {
public:
    void present(const ScreenImage& image) override { last_ = image; ++presents_; }
    std::optional<KeyToken> next_key(bool block) override;

    // Bytes as a terminal would send them (escape sequences decoded).
    void type_bytes(std::string_view bytes);
    // Physical keys.
    void type_key(KeyToken token) { keys_.push_back(token); }
    // Codes that reach read_key as they are.
    void type_code(int code);
    void type_codes(std::initializer_list<int> codes) {
        for (int c : codes) type_code(c);
    }
    // Characters, each its own key.
    void type_text(std::string_view text) {
        for (char c : text) keys_.push_back(static_cast<unsigned char>(c));
    }
    std::size_t keys_left() const { return keys_.size(); }

    const ScreenImage& last_presented() const { return last_; }
    int presents() const { return presents_; }

private:
    std::deque<KeyToken> keys_;
    ScreenImage last_{};
    int presents_ = 0;
};

// Installs a fresh headless back end and gives it for scripting.
HeadlessBackend& start_headless();

}  // namespace rt
