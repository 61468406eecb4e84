#pragma once

// A short text kept in place: formatting into it never touches the heap, so
// screens can rebuild their lines every tick or frame. Anything past the
// capacity is cut off.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include <fmt/format.h>

template <std::size_t N>
class FixedText {
public:
    FixedText() = default;
    FixedText(std::string_view text) { assign(text); }
    FixedText(const char* text) : FixedText(std::string_view(text)) {}

    void assign(std::string_view text) {
        size_ = std::min(text.size(), N);
        std::copy_n(text.data(), size_, chars_.data());
    }
    template <class... Args>
    void format(fmt::format_string<Args...> format, Args&&... args) {
        const auto result = fmt::format_to_n(chars_.data(), N, format, std::forward<Args>(args)...);
        size_ = std::min(result.size, N);
    }
    template <class... Args>
    static FixedText formatted(fmt::format_string<Args...> format, Args&&... args) {
        FixedText out;
        out.format(format, std::forward<Args>(args)...);
        return out;
    }
    void clear() { size_ = 0; }

    std::string_view view() const { return {chars_.data(), size_}; }
    bool empty() const { return size_ == 0; }
    static constexpr std::size_t capacity() { return N; }

    friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }

private:
    std::array<char, N> chars_{};
    std::size_t size_ = 0;
};
