// A strict reader that fills the profile straight from the text, with no
// document tree in between: a profile with many ghosts runs to hundreds of
// megabytes.

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/utf8.hpp"
#include "game/profile/fields.hpp"
#include "game/profile/file.hpp"

namespace profile::file {

namespace {

// What is thrown out of the reader: what names the fault and offset counts bytes from the start of
// the text to the reading position when it was found.
struct Damaged {
    std::string_view what;
    std::size_t offset = 0;
};

// Walks the text with p_ between begin_ and end_. Each read overload skips whitespace where
// needed, consumes one whole value or throws Damaged, and recurses into the fields::each
// description for records, so the profile is filled directly as the text is parsed.
class Reader {
public:
    // Only pointers into text are kept, so the text must outlive the reader.
    explicit Reader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // The top level is read as a Data record, object or array form; anything but whitespace after
    // it is refused.
    Data document() {
        Data data;
        read(data);
        skip_whitespace();
        if (p_ != end_) damaged("text after the profile");
        return data;
    }

private:
    [[noreturn]] void damaged(std::string_view what) const {
        // The offset is taken where p_ stands now, so it points at the offending byte or just past
        // the part already consumed.
        throw Damaged{what, static_cast<std::size_t>(p_ - begin_)};
    }

    void skip_whitespace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // The next character after whitespace, or NUL at the end of the text
    // (a NUL in the text is not valid JSON anywhere, so the two never mix up).
    char peek() {
        skip_whitespace();
        return p_ != end_ ? *p_ : '\0';
    }

    void expect(char c, std::string_view what) {
        if (peek() != c) damaged(what);
        ++p_;
    }

    void literal(std::string_view word) {
        // Checks the remaining length first so the comparison never reads past end_; what follows
        // the word is left for the caller, which rejects, say, "truex" when it looks for a comma
        // or a close.
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            damaged("unknown literal");
        p_ += word.size();
    }

    void enter() {
        // Each enter is paired with a --depth_ on normal exit; after a throw the reader is
        // discarded, so the count needs no unwinding.
        if (++depth_ > MAX_DEPTH) damaged("nested too deeply");
    }

    // The elements of an array or object between open and close, each read
    // by element().
    template <typename F>
    void container(char open, char close, F&& element) {
        if (peek() != open) damaged(open == '[' ? "expected an array" : "expected an object");
        ++p_;
        enter();
        // An empty container is accepted right away without calling element.
        if (peek() == close) {
            ++p_;
        } else {
            for (;;) {
                element();
                const char c = peek();
                // A trailing comma is refused too: after it, element runs against the close
                // character and fails.
                if (c != ',' && c != close) damaged("expected , or the end");
                ++p_;
                if (c == close) break;
            }
        }
        --depth_;
    }

    // Calls element() for each element of an array; element reads one value.
    template <typename F>
    void array(F&& element) {
        container('[', ']', element);
    }

    // Calls member(key) for each member of an object; member reads the value.
    template <typename F>
    void object(F&& member) {
        // One key string is reused across members to keep its buffer; member must consume the
        // value.
        std::string key;
        container('{', '}', [&] {
            if (peek() != '"') damaged("expected a key");
            string(key);
            expect(':', "expected :");
            member(key);
        });
    }

    // Profile records: an object with members in any order, or an array of
    // the member values in file order.
    template <typename R>
    void record(R& r, bool all_required) {
        unsigned total = 0;
        // Counts the record's members by walking its description once; all is then a mask with one
        // bit per member, so a record needs fewer than 32 members. Example: Record has two, so all
        // is 0b11.
        fields::each(r, [&](std::string_view, auto&) { ++total; });
        const std::uint32_t all = (std::uint32_t{1} << total) - 1;
        std::uint32_t seen = 0;
        // The array form fills members by position instead of by key.
        if (peek() == '[') {
            array_record(r, seen);
        } else {
            object([&](const std::string& key) {
                bool known = false;
                unsigned index = 0;
                fields::each(r, [&](std::string_view name, auto& member) {
                    if (!known && name == key) {
                        known = true;
                        // A key repeated inside a record is refused, unlike the maps, where the
                        // later value wins.
                        if (seen >> index & 1) damaged("repeated member");
                        seen |= std::uint32_t{1} << index;
                        read(member);
                    }
                    ++index;
                });
                // An unknown key's value is still checked as JSON before it is dropped.
                if (!known) skip();
            });
        }
        // Only strict records demand every member; lenient ones keep defaults for the missing.
        if (all_required && seen != all) damaged("missing member");
    }

    // Reads values in description order. A ] may come early, leaving the remaining members unseen,
    // which a strict record then reports as missing: for Record, [5] reads ticks and fails on
    // frames. A value left over when the members run out fails at the final expect.
    template <typename R>
    void array_record(R& r, std::uint32_t& seen) {
        expect('[', "expected an array");
        enter();
        bool closed = false;
        unsigned index = 0;
        fields::each(r, [&](std::string_view, auto& member) {
            if (closed) return;
            const char c = peek();
            if (c == ']') {
                closed = true;
                return;
            }
            if (index > 0) {
                if (c != ',') damaged("expected , or ]");
                ++p_;
            }
            read(member);
            seen |= std::uint32_t{1} << index++;
        });
        expect(']', "too many values");
        --depth_;
    }

    template <typename R>
        requires fields::Lenient<R>
    void read(R& r) {
        // Stats, Run and Data: missing members keep their defaults.
        record(r, false);
    }
    void read(::practice::Record& r) { record(r, true); }

    // A sample is a fixed six-value array in file order; overlay may be null. Value ranges beyond
    // the member types are not checked here.
    void read(::practice::GhostFrame& g) {
        expect('[', "expected a ghost sample");
        enter();
        read(g.part);
        expect(',', "short ghost sample");
        read(g.x);
        expect(',', "short ghost sample");
        read(g.y);
        expect(',', "short ghost sample");
        read(g.frame);
        expect(',', "short ghost sample");
        read(g.mirror);
        expect(',', "short ghost sample");
        read(g.overlay);
        expect(']', "long ghost sample");
        --depth_;
    }

    void read(bool& v) {
        const char c = peek();
        if (c == 't') {
            literal("true");
            v = true;
        } else if (c == 'f') {
            literal("false");
            v = false;
        } else {
            damaged("expected true or false");
        }
    }

    template <std::unsigned_integral T>
    void read(T& v) {
        if (peek() == '-') damaged("sign on an unsigned number");
        v = static_cast<T>(magnitude(std::numeric_limits<T>::max()));
    }

    void read(std::int32_t& v) {
        // The digits must follow the sign directly. The magnitude may reach 2^31 so that
        // -2147483648 fits; it is negated in 64 bits before the cast, and -0 reads as 0.
        if (peek() == '-') {
            ++p_;
            const std::uint64_t m = magnitude(std::uint64_t{1} << 31);
            v = static_cast<std::int32_t>(-static_cast<std::int64_t>(m));
        } else {
            v = static_cast<std::int32_t>(magnitude(std::numeric_limits<std::int32_t>::max()));
        }
    }

    template <typename T>
    void read(std::optional<T>& v) {
        // A value starting with n must be null; anything else is read into a freshly emplaced
        // value.
        if (peek() == 'n') {
            literal("null");
            v.reset();
        } else {
            read(v.emplace());
        }
    }

    void read(BestRounds& v) {
        std::size_t n = 0;
        // Exactly as many elements as BestRounds holds; a surplus fails on its first extra
        // element.
        array([&] {
            if (n == v.size()) damaged("more than seven best rounds");
            read(v[n++]);
        });
        if (n != v.size()) damaged("fewer than seven best rounds");
    }

    void read(std::string& v) {
        if (peek() != '"') damaged("expected a string");
        string(v);
    }

    template <typename T>
    void read(std::set<T>& v) {
        // One element is reused for each read; duplicates collapse silently in the set.
        T element{};
        array([&] {
            read(element);
            v.insert(element);
        });
    }

    void read(std::vector<::practice::GhostFrame>& v) {
        // Each sample is appended before it is read; on a throw the partly filled vector is
        // discarded with the whole result.
        array([&] { read(v.emplace_back()); });
    }

    // A repeated key keeps the later value.
    template <typename V>
    void read(std::map<std::uint64_t, V>& v) {
        object([&](const std::string& key) {
            // Keys must be plain decimal; a repeated key replaces the earlier value.
            const std::uint64_t k = integer_key(key);
            V value{};
            read(value);
            v.insert_or_assign(k, std::move(value));
        });
    }

    template <typename V>
    void read(std::map<std::string, V>& v) {
        object([&](const std::string& key) {
            std::string k = key;
            V value{};
            read(value);
            v.insert_or_assign(std::move(k), std::move(value));
        });
    }

    // Decimal digits alone, no sign and no leading zero.
    std::uint64_t integer_key(const std::string& key) const {
        // "0" alone is allowed, "01" and "" are refused.
        if (key.empty() || (key[0] == '0' && key.size() > 1)) damaged("bad number key");
        std::uint64_t v = 0;
        for (char c : key) {
            if (c < '0' || c > '9') damaged("bad number key");
            const auto d = static_cast<unsigned>(c - '0');
            // Refuses any step where v * 10 + d would pass the 64-bit maximum:
            // 18446744073709551615 is accepted, 18446744073709551616 is not.
            if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) damaged("number key out of range");
            v = v * 10 + d;
        }
        return v;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // The digits of a JSON integer, at most limit; fractions and exponents
    // are refused.
    std::uint64_t magnitude(std::uint64_t limit) {
        // No whitespace skip here: callers have already peeked, so the digits start at p_.
        if (p_ == end_ || !digit(*p_)) damaged("expected a number");
        std::uint64_t v = 0;
        // A leading 0 stands alone; the check after the loop refuses a digit following it, so 012
        // fails.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && digit(*p_)) {
                const auto d = static_cast<unsigned>(*p_ - '0');
                // Stops before v * 10 + d passes limit. Example with limit 255: v 25 and d 6 give
                // (255 - 6) / 10 = 24, less than 25, so 256 fails; d 5 gives 25, so 255 passes.
                if (v > (limit - d) / 10) damaged("number out of range");
                v = v * 10 + d;
                ++p_;
            }
        }
        // Even 1.0 and 1e2 are refused where an integer is expected.
        if (p_ != end_ && (digit(*p_) || *p_ == '.' || *p_ == 'e' || *p_ == 'E')) damaged("not an integer");
        return v;
    }

    // Any JSON number, for skipped members.
    void skip_number() {
        // Checks the full JSON number grammar but keeps no value.
        if (p_ != end_ && *p_ == '-') ++p_;
        if (p_ == end_ || !digit(*p_)) damaged("expected a value");
        if (*p_ == '0') ++p_;
        else while (p_ != end_ && digit(*p_)) ++p_;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !digit(*p_)) damaged("bad fraction");
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) damaged("bad exponent");
            while (p_ != end_ && digit(*p_)) ++p_;
        }
    }

    // Any JSON value, checked and dropped: members the profile does not know.
    void skip() {
        switch (peek()) {
            case '{': object([&](const std::string&) { skip(); }); break;
            case '[': array([&] { skip(); }); break;
            // The dropped string goes into scratch_ to reuse its buffer.
            case '"': string(scratch_); break;
            case 't': literal("true"); break;
            case 'f': literal("false"); break;
            case 'n': literal("null"); break;
            // Any other character lands here and fails with "expected a value".
            default: skip_number();
        }
    }

    // A JSON string at p_ (its opening quote), unescaped into out; the text
    // must be UTF-8.
    void string(std::string& out) {
        out.clear();
        ++p_;
        for (;;) {
            const char* run = p_;
            // Printable ASCII runs are appended in one piece; quotes, escapes, control bytes and
            // bytes from 0x80 stop the run.
            while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            out.append(run, p_);
            if (p_ == end_) damaged("unterminated string");
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return;
            }
            if (c == '\\') escape(out);
            else if (c < 0x20) damaged("control character in a string");
            else utf8_sequence(out);
        }
    }

    void escape(std::string& out) {
        ++p_;
        if (p_ == end_) damaged("unterminated string");
        const char c = *p_++;
        switch (c) {
            case '"': out += '"'; return;
            case '\\': out += '\\'; return;
            case '/': out += '/'; return;
            case 'b': out += '\b'; return;
            case 'f': out += '\f'; return;
            case 'n': out += '\n'; return;
            case 'r': out += '\r'; return;
            case 't': out += '\t'; return;
            case 'u': break;
            default: damaged("bad escape");
        }
        std::uint32_t cp = hex4();
        // A low surrogate without a high one before it is refused.
        if (cp >= 0xDC00 && cp <= 0xDFFF) damaged("lone surrogate");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') damaged("lone surrogate");
            p_ += 2;
            const std::uint32_t low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) damaged("lone surrogate");
            // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        encode_utf8(out, cp);
    }

    std::uint32_t hex4() {
        // Exactly four hex digits, either case.
        if (end_ - p_ < 4) damaged("short escape");
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            std::uint32_t d;
            if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
            else damaged("bad escape");
            v = v << 4 | d;
        }
        return v;
    }

    // Code points reach at most 0x10FFFF from the surrogate formula, so four bytes are always
    // enough.
    static void encode_utf8(std::string& out, std::uint32_t cp) {
        auto byte = [&](std::uint32_t b) { out += static_cast<char>(static_cast<unsigned char>(b)); };
        if (cp < 0x80) {
            byte(cp);
        } else if (cp < 0x800) {
            byte(0xC0 | cp >> 6);
            byte(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            byte(0xE0 | cp >> 12);
            byte(0x80 | (cp >> 6 & 0x3F));
            byte(0x80 | (cp & 0x3F));
        } else {
            byte(0xF0 | cp >> 18);
            byte(0x80 | (cp >> 12 & 0x3F));
            byte(0x80 | (cp >> 6 & 0x3F));
            byte(0x80 | (cp & 0x3F));
        }
    }

    void utf8_sequence(std::string& out) {
        const std::size_t length = utf8::sequence_length(std::string_view(p_, static_cast<std::size_t>(end_ - p_)));
        // A length of 0 from sequence_length is taken as bytes that do not form valid UTF-8.
        if (length == 0) damaged("not UTF-8");
        out.append(p_, length);
        p_ += length;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    // The current nesting depth, checked against MAX_DEPTH by enter.
    unsigned depth_ = 0;
    // The buffer for strings that are skipped.
    std::string scratch_;
};

}  // namespace

Result<Data> read(std::string_view text) {
    try {
        // Only Damaged is turned into a failure, as "damaged profile at byte N: what"; other
        // exceptions pass through.
        return Reader(text).document();
    } catch (const Damaged& d) {
        return fail(fmt::format("damaged profile at byte {}: {}", d.offset, d.what));
    }
}

}  // namespace profile::file
