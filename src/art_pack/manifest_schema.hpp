#pragma once

// The manifest's records as the reader and the writer both see them: each
// record's name in messages, its keys in table order, which keys may be left
// out, and the field behind each key. One table, so reading and writing
// cannot drift apart.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "art_pack/manifest.hpp"

namespace art_pack::schema {

// NAME: the record in messages. KEYS: in table order. OPTIONAL: bit k set when
// KEYS[k] may be left out. OMIT_EMPTY: bit k set when the writer leaves an
// empty KEYS[k] out. field(record, k, f): calls f with the field behind KEYS[k].
template <class R>
struct Record;

template <>
struct Record<Manifest> {
    static constexpr std::string_view NAME = "struct Manifest";
    static constexpr std::array<std::string_view, 4> KEYS{"version", "name", "sheets", "player_frames"};
    static constexpr std::uint32_t OPTIONAL = 0b1100;
    static constexpr std::uint32_t OMIT_EMPTY = 0b1000;
    template <class M, class F>
    static void field(M& m, std::size_t key, F&& f) {
        switch (key) {
            case 0: f(m.version); break;
            case 1: f(m.name); break;
            case 2: f(m.sheets); break;
            default: f(m.player_frames); break;
        }
    }
};

template <>
struct Record<Sheet> {
    static constexpr std::string_view NAME = "struct Sheet";
    static constexpr std::array<std::string_view, 5> KEYS{"file", "width", "height", "palettes", "cells"};
    static constexpr std::uint32_t OPTIONAL = 0;
    static constexpr std::uint32_t OMIT_EMPTY = 0;
    template <class S, class F>
    static void field(S& s, std::size_t key, F&& f) {
        switch (key) {
            case 0: f(s.file); break;
            case 1: f(s.width); break;
            case 2: f(s.height); break;
            case 3: f(s.palettes); break;
            default: f(s.cells); break;
        }
    }
};

template <>
struct Record<Cell> {
    static constexpr std::string_view NAME = "struct Cell";
    static constexpr std::array<std::string_view, 7> KEYS{"tile", "line", "x", "y", "flip_x", "flip_y", "baseline"};
    static constexpr std::uint32_t OPTIONAL = 0b1110000;
    static constexpr std::uint32_t OMIT_EMPTY = 0;
    template <class C, class F>
    static void field(C& c, std::size_t key, F&& f) {
        switch (key) {
            case 0: f(c.tile); break;
            case 1: f(c.line); break;
            case 2: f(c.x); break;
            case 3: f(c.y); break;
            case 4: f(c.flip_x); break;
            case 5: f(c.flip_y); break;
            default: f(c.baseline); break;
        }
    }
};

template <>
struct Record<player::PlayerSheet> {
    static constexpr std::string_view NAME = "struct PlayerSheet";
    static constexpr std::array<std::string_view, 7> KEYS{"file", "width", "height", "left",
                                                          "top",  "frames", "palette"};
    static constexpr std::uint32_t OPTIONAL = 0;
    static constexpr std::uint32_t OMIT_EMPTY = 0;
    template <class P, class F>
    static void field(P& p, std::size_t key, F&& f) {
        switch (key) {
            case 0: f(p.file); break;
            case 1: f(p.width); break;
            case 2: f(p.height); break;
            case 3: f(p.left); break;
            case 4: f(p.top); break;
            case 5: f(p.frames); break;
            default: f(p.palette); break;
        }
    }
};

template <class T>
inline constexpr bool IS_RECORD = requires { Record<T>::NAME; };

template <class T>
inline constexpr bool IS_INTEGER = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Arrays of a fixed length; a colour is written as its three channels.
template <class T>
struct FixedLength : std::integral_constant<std::size_t, 0> {};
template <class T, std::size_t N>
struct FixedLength<std::array<T, N>> : std::integral_constant<std::size_t, N> {};
template <>
struct FixedLength<render::Color> : std::integral_constant<std::size_t, 3> {};

}  // namespace art_pack::schema
