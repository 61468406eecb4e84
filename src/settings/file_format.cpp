// settings.ini: one table of the known keys serves both the parser and the
// writer, so the two cannot drift apart.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "base/number_text.hpp"
#include "base/quote.hpp"
#include "settings/settings.hpp"
#include "settings/text.hpp"

namespace settings {
namespace {

using Out = std::back_insert_iterator<std::string>;

// A known key: how its value is read (false when refused) and written. `arg`
// is the button's bit number for the binding keys.
struct Field {
    std::string_view section;
    std::string_view key;
    // A read that returns false has assigned nothing, so the setting keeps whatever value it had
    // before that line.
    bool (*read)(Settings&, std::size_t arg, std::string_view value);
    void (*write)(const Settings&, std::size_t arg, Out out);
    std::size_t arg = 0;
};

// Plain decimal with an optional "+", within min..max of the field's type.
template <auto get, std::uint64_t min, std::uint64_t max>
Field number(std::string_view section, std::string_view key) {
    return {section, key,
            [](Settings& s, std::size_t, std::string_view value) {
                using T = std::remove_cvref_t<decltype(get(s))>;
                const auto n = number_text::parse_unsigned<T>(value);
                // The subtraction is unsigned, so one comparison checks both bounds: with min 1
                // and max 8, n = 0 wraps to a huge value and n = 9 gives 8 > 7, and both are
                // refused.
                if (!n || std::uint64_t{*n} - min > max - min) return false;
                get(s) = *n;
                return true;
            },
            [](const Settings& s, std::size_t, Out out) { fmt::format_to(out, "{}", get(s)); }};
}

template <auto get>
Field boolean(std::string_view section, std::string_view key) {
    return {section, key,
            [](Settings& s, std::size_t, std::string_view value) {
                const auto b = parse_bool(value);
                // A value parse_bool refuses leaves the field unchanged and reports failure.
                if (b) get(s) = *b;
                return b.has_value();
            },
            [](const Settings& s, std::size_t, Out out) { fmt::format_to(out, "{}", get(s) ? "true" : "false"); }};
}

// Any text. One that holds a line break is written empty (the cartridge's
// art, every controller) rather than let it start lines of its own.
template <auto get>
Field any_text(std::string_view section, std::string_view key) {
    return {section, key,
            [](Settings& s, std::size_t, std::string_view value) {
                get(s) = value;
                return true;
            },
            [](const Settings& s, std::size_t, Out out) {
                // A value holding a line break writes nothing after "key = ", so it reads back as
                // empty text.
                if (!text::has_line_break(get(s))) fmt::format_to(out, "{}", get(s));
            }};
}

// "none" or an empty list unbinds; names holding a line break are left out.
template <auto get>
Field binding(std::string_view section, const ButtonRow& row) {
    return {section, row.key,
            [](Settings& s, std::size_t bit, std::string_view value) {
                get(s).names[bit] = text::equal_ignoring_ascii_case(value, "none") ? std::vector<std::string>{}
                                                                                  : parse_list(value);
                return true;
            },
            [](const Settings& s, std::size_t bit, Out out) {
                bool first = true;
                for (const std::string& name : get(s).names[bit]) {
                    // first flips only after a name is written, so a list made up entirely of such
                    // names still writes "none".
                    if (text::has_line_break(name)) continue;
                    fmt::format_to(out, "{}{}", first ? "" : ", ", name);
                    first = false;
                }
                // An empty list writes "none", which the reader turns back into an empty list, so
                // an unbound button stays unbound after saving and loading.
                if (first) fmt::format_to(out, "none");
            },
            static_cast<std::size_t>(row.button)};
}

// The sections the writer always writes, in file order.
constexpr std::string_view KNOWN_SECTIONS[] = {"display", "art", "audio", "input", "game", "keyboard", "gamepad"};

// Every known key in the order the writer writes them.
const std::vector<Field>& fields() {
    // The table is built once, on the first call, and its order is the order the writer uses
    // within each section.
    static const std::vector<Field> table = [] {
        std::vector<Field> t{
            number<[](auto& s) -> auto& { return s.scale; }, MIN_SCALE, MAX_SCALE>("display", "scale"),
            boolean<[](auto& s) -> auto& { return s.fullscreen; }>("display", "fullscreen"),
            boolean<[](auto& s) -> auto& { return s.widescreen; }>("display", "widescreen"),
            number<[](auto& s) -> auto& { return s.aspect; }, 0, 2>("display", "aspect"),
            boolean<[](auto& s) -> auto& { return s.integer_scale; }>("display", "integer_scale"),
            boolean<[](auto& s) -> auto& { return s.smooth_wave_effects; }>("display", "smooth_wave_effects"),
            number<[](auto& s) -> auto& { return s.scanlines; }, 0, 100>("display", "scanlines"),
            boolean<[](auto& s) -> auto& { return s.crt; }>("display", "crt"),
            number<[](auto& s) -> auto& { return s.crt_curvature; }, 0, 100>("display", "crt_curvature"),
            any_text<[](auto& s) -> auto& { return s.art_pack; }>("art", "pack"),
            number<[](auto& s) -> auto& { return s.volume; }, 0, MAX_VOLUME>("audio", "volume"),
            boolean<[](auto& s) -> auto& { return s.muted; }>("audio", "muted"),
            any_text<[](auto& s) -> auto& { return s.controller; }>("input", "controller"),
            number<[](auto& s) -> auto& { return s.game.level; }, 0, 3>("game", "level"),
            number<[](auto& s) -> auto& { return s.game.shurikens; }, 0, options::MELEE_ONLY>("game", "shurikens"),
            number<[](auto& s) -> auto& { return s.game.control; }, 0, options::LAYOUTS - 1>("game", "control"),
            boolean<[](auto& s) -> auto& { return s.game.infinite; }>("game", "infinite"),
        };
        // Binding rows follow BUTTONS order, and each stores its button's bit number in arg for
        // the read and write lambdas.
        for (const ButtonRow& row : BUTTONS) {
            t.push_back(binding<[](auto& s) -> auto& { return s.keyboard; }>("keyboard", row));
        }
        for (const ButtonRow& row : BUTTONS) {
            t.push_back(binding<[](auto& s) -> auto& { return s.gamepad; }>("gamepad", row));
        }
        return t;
    }();
    return table;
}

const Field* find_field(std::string_view section, std::string_view key) {
    for (const Field& field : fields()) {
        // Section and key are compared exactly, so case matters and "[Display]" is not the display
        // section.
        if (field.section == section && field.key == key) return &field;
    }
    return nullptr;
}

bool is_known_section(std::string_view section) {
    for (std::string_view known : KNOWN_SECTIONS) {
        if (known == section) return true;
    }
    return false;
}

// The preserved lines of one section. Entries come from lines of the file and
// so hold no line feed; one made otherwise is left out.
void write_preserved(const Settings& s, std::string_view section, Out out) {
    for (const Entry& e : s.preserved) {
        if (e.section != section) continue;
        // Entries holding a line feed are skipped rather than written as extra lines.
        if (e.key.find('\n') != std::string::npos || e.value.find('\n') != std::string::npos) continue;
        fmt::format_to(out, "{} = {}\n", e.key, e.value);
    }
}

}  // namespace

// Parsing starts from default Settings. Each recognised line overwrites a field, so when a key
// repeats, the last valid value wins. Unknown keys, and keys under unknown sections, are kept in
// file order with their section; lines before any header have an empty section.
Loaded Settings::parse(std::string_view input) {
    Loaded result;
    Settings& s = result.settings;
    std::string section;
    std::size_t number = 0;
    // The byte-order mark some editors put first is no part of the first line.
    if (input.starts_with("\xEF\xBB\xBF")) input.remove_prefix(3);
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        // When there is no final line feed, find returns npos and the rest of the input is taken
        // as the last line.
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        ++number;
        // A carriage return is removed before trimming, so files with CRLF line endings parse the
        // same as LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = text::trim(line);
        // Comments are whole lines only; a '#' after a value stays part of the value.
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // A header switches the section even when the name is unknown; the inner text is
            // trimmed, so "[ display ]" selects display.
            section = text::trim(line.substr(1, line.size() - 2));
            continue;
        }
        // The split is at the first '=', so a value may itself contain '='.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            result.warnings.push_back(fmt::format("settings line {}: expected key = value", number));
            continue;
        }
        const std::string_view key = text::trim(line.substr(0, equals));
        const std::string_view value = text::trim(line.substr(equals + 1));
        if (const Field* field = find_field(section, key)) {
            if (!field->read(s, field->arg, value)) {
                // The warning carries the line number counted from the first line, blank and
                // comment lines included.
                result.warnings.push_back(fmt::format("settings line {}: invalid {}.{} value {}; using default",
                                                      number, section, key, quote::debug(value)));
            }
        } else {
            // Duplicate unknown keys are all kept, in order.
            s.preserved.push_back(Entry{section, std::string(key), std::string(value)});
        }
    }
    return result;
}

std::string Settings::to_ini() const {
    std::string text;
    const Out out(text);
    text += "# Tavrel native settings. Unknown entries are preserved.\n"
            "# Bindings are comma-separated SDL key names ([keyboard]) or SDL\n"
            "# controller button names ([gamepad]); \"none\" leaves a button unbound.\n"
            "# Pad A = ninjutsu, B = attack, C = jump.\n";
    // Entries without a section must come before the first header; written later, they would be
    // read back into that header's section.
    write_preserved(*this, "", out);
    for (std::string_view section : KNOWN_SECTIONS) {
        fmt::format_to(out, "\n[{}]\n", section);
        for (const Field& field : fields()) {
            if (field.section != section) continue;
            fmt::format_to(out, "{} = ", field.key);
            field.write(*this, field.arg, out);
            // The line feed is added here rather than by each writer, so a writer that writes
            // nothing still leaves "key = " on a line of its own.
            text += '\n';
        }
        write_preserved(*this, section, out);
    }
    // Other sections once each, in the order they first appear.
    std::vector<std::string_view> written;
    for (const Entry& e : preserved) {
        // Empty and known sections were already written above, and a name holding a line feed
        // could not be read back as one header.
        if (e.section.empty() || is_known_section(e.section) || e.section.find('\n') != std::string::npos) continue;
        // Entries of an unknown section scattered through the file are gathered under a single
        // header by write_preserved.
        if (std::ranges::find(written, e.section) != written.end()) continue;
        written.push_back(e.section);
        fmt::format_to(out, "\n[{}]\n", e.section);
        write_preserved(*this, e.section, out);
    }
    return text;
}

}  // namespace settings
