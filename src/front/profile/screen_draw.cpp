// The profile screen's picture: top bar, status header, tabs, the list with
// its scroll bar, the footer and the detail pane, in direct colours and the
// cartridge font's one-bit glyphs.

#include <algorithm>

#include "base/fixed_text.hpp"
#include "front/list_screen.hpp"
#include "game/profile/achievements.hpp"
#include "front/profile/presentation.hpp"
#include "front/profile/screen.hpp"

namespace profile::screen {

namespace {

using namespace list_screen;

// Direct colours used beside the list-screen colours: TAB fills tabs that are not selected, PANEL
// is the list backdrop, RULE draws the metric column lines, WARNING marks the not-saving text, and
// GREEN draws unlock marks and the UNLOCKED detail header.
constexpr render::Color TAB{18, 24, 40};
constexpr render::Color PANEL{12, 18, 32};
constexpr render::Color RULE{36, 44, 64};
constexpr render::Color WARNING{255, 176, 128};
constexpr render::Color GREEN{144, 224, 168};

// ORed into a tile number passed to draw_tile; text() uses it to draw the apostrophe as the dot
// glyph flipped.
constexpr std::uint16_t MIRROR_VERTICAL = 0x1000;
// The header tally loops over this many indices, and the footer skips any unlocked key at or above
// it. The footer's point total is the fixed ALL_POINTS, not a sum over the table.
constexpr std::size_t ACHIEVEMENT_COUNT = 49;
constexpr std::uint32_t ALL_POINTS = 590;
// Each list row is 12 pixels tall, and its text is drawn 2 pixels below the row top. The panel,
// the row highlights and the scroll bar all step by this value.
constexpr std::int32_t ROW_HEIGHT_PX = 12;

struct TabBox {
    std::int32_t x;
    std::int32_t width;
};
// The fill and hit boxes of the three tabs. draw_tabs centres each label in its box and tests
// hover over the same x range.
constexpr std::array<TabBox, TABS> TAB_BOXES{{{16, 80}, {104, 80}, {192, 112}}};
constexpr std::array<std::string_view, TABS> FILTER_LABELS{"ALL", "LOCKED", "UNLOCKED"};
constexpr std::array<std::string_view, TABS> VIEW_LABELS{"STANDARD", "PRACTICE", "BEST TIMES"};

using Line = FixedText<48>;

// text() advances every glyph by 8 pixels, so width is 8 per char. Right-aligned columns draw at
// their edge minus this width; for example, "BEST TIME" is drawn at 288 - 72 = 216.
std::int32_t width_of(std::string_view text) { return 8 * static_cast<std::int32_t>(text.size()); }

// All four bounds are inclusive, and an invalid pointer is never inside.
bool inside(const Pointer& p, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
    return p.valid && p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

// "{}:{:02}:{:02}" with the hours unbounded.
Line full_duration(std::uint64_t ticks) {
    // Hours are ticks/216000, minutes ticks/3600 mod 60, and seconds ticks/60 mod 60. For example,
    // 220000 ticks gives 1, 61 mod 60 = 1 and 3666 mod 60 = 6, so it reads "1:01:06".
    return Line::formatted("{}:{:02}:{:02}", ticks / 216000, ticks / 3600 % 60, ticks / 60 % 60);
}

}  // namespace

// Each char takes one 8-pixel cell. The comma, apostrophe and hyphen are built from the dot glyph
// or a rect instead of char_map. Bytes of 0x80 and above draw tile 0, and all other bytes go
// through char_map.
void ProfileScreen::text(render::Frame& frame, std::int32_t x, std::int32_t y, std::string_view s,
                         render::Color color) const {
    const text::Font& font = front_.font;
    const text::TileStyle style{std::nullopt, 1, color};
    const std::uint16_t dot = font.char_map['.'];
    for (const char ch : s) {
        const auto byte = static_cast<unsigned char>(ch);
        // The comma is the dot glyph with one extra pixel at (x+4, y+7), which makes its tail.
        if (ch == ',') {
            font.draw_tile(frame, dot, x, y, style);
            frame.pixel(x + 4, y + 7, color);
        } else if (ch == '\'') {
            font.draw_tile(frame, static_cast<std::uint16_t>(dot | MIRROR_VERTICAL), x, y, style);
        } else if (ch == '-') {
            frame.rect(x + 2, y + 4, 4, 1, color);
        } else {
            font.draw_tile(frame, byte < 0x80 ? font.char_map[byte] : std::uint16_t{0}, x, y, style);
        }
        x += 8;
    }
}

void ProfileScreen::draw(render::Frame& frame) const {
    // Layers are drawn back to front: background, top bar, tabs, the panel and its rows, the
    // footer, the scroll bar over the panel's right edge, the rule, the detail pane, and the hint
    // line.
    frame.center_content();
    frame.clear(BACKGROUND);
    // The list is filtered once, so the rows and the detail pane index the same list.
    const Filtered list = achievements();
    draw_top(frame);
    draw_tabs(frame);

    const menu::Menu& c = view();
    // The panel covers the visible rows with a 2-pixel margin on each side, from c.y-2 to
    // c.y+12*visible+2.
    frame.rect(16, c.y - 2, 296, ROW_HEIGHT_PX * static_cast<std::int32_t>(c.visible) + 4, PANEL);
    // In statistics, tab 2 shows best times and tabs 0 and 1 show metrics. Without statistics, the
    // achievements list is shown.
    if (statistics_ && tab_ == 2) draw_best_times(frame);
    else if (statistics_) draw_metrics(frame);
    else draw_achievements(frame, list);

    draw_footer(frame);
    draw_scroll_bar(frame);
    frame.rect(16, 155, 288, 1, HIGHLIGHT);
    draw_details(frame, list);
    // While a save status is pending, the hint names B for the error details instead of the tabs.
    text(frame, 16, 214, status_.empty() ? "UP/DOWN SCROLL  LEFT/RIGHT TABS" : "UP/DOWN SCROLL  B ERROR DETAILS", DIM);
}

void ProfileScreen::draw_top(render::Frame& frame) const {
    std::size_t count = 0;
    // Counts unlocks with unlocked(i) for each index below ACHIEVEMENT_COUNT.
    for (std::size_t i = 0; i < ACHIEVEMENT_COUNT; ++i) count += unlocked(i) ? 1u : 0u;
    if (statistics_) text(frame, 16, 8, "STATISTICS", GOLD);
    else text(frame, 16, 8, Line::formatted("ACHIEVEMENTS {}/{}", count, ACHIEVEMENT_COUNT).view(), GOLD);
    // The hover box spans x 184..303 and y 4..19, which matches the 120x16 rect behind "START/ESC
    // BACK".
    if (inside(pointer_, 184, 303, 4, 19)) frame.rect(184, 4, 120, 16, HIGHLIGHT);
    text(frame, 192, 8, "START/ESC BACK", BRIGHT);

    std::string_view header;
    render::Color colour = DIM;
    // A save status message outranks every view header. After that come best times, a missing run,
    // the kind of the latest run, and finally the achievements headers.
    if (!status_.empty()) {
        header = "PROFILE NOT SAVING - B FOR DETAILS";
        colour = WARNING;
    } else if (statistics_ && tab_ == 2) header = "BEST COMPLETED STANDARD RUNS";
    else if (statistics_ && !data_.last_run) header = "NO RUN RECORDED YET";
    else if (statistics_) header = practice_run() ? "LATEST RUN: PRACTICE" : "LATEST RUN: STANDARD";
    else header = practice_run() ? "PRACTICE RUN - NO NEW UNLOCKS" : "LOCAL ACHIEVEMENTS";
    text(frame, 16, 24, header, colour);
}

void ProfileScreen::draw_tabs(render::Frame& frame) const {
    // Statistics label the tabs as views, and achievements label them as filters. Both arrays have
    // TABS entries and share TAB_BOXES.
    const auto& labels = statistics_ ? VIEW_LABELS : FILTER_LABELS;
    for (std::size_t t = 0; t < TABS; ++t) {
        const TabBox& box = TAB_BOXES[t];
        // Centres the label in its box. For example, box {192,112} with "UNLOCKED" (64 px) gives
        // 192 + (112-64)/2 = 216.
        const std::int32_t label_x = box.x + (box.width - width_of(labels[t])) / 2;
        // The selected tab never shows hover. Its gold underline sits on the box's bottom row at y
        // 51.
        if (t == tab_) {
            frame.rect(box.x, 36, box.width, 16, HIGHLIGHT);
            frame.rect(box.x, 51, box.width, 1, GOLD);
            text(frame, label_x, 40, labels[t], GOLD);
        } else {
            const bool hover = inside(pointer_, box.x, box.x + box.width - 1, 36, 51);
            frame.rect(box.x, 36, box.width, 16, hover ? HIGHLIGHT : TAB);
            text(frame, label_x, 40, labels[t], BRIGHT);
        }
    }
}

void ProfileScreen::draw_best_times(render::Frame& frame) const {
    const menu::Menu& c = view();
    text(frame, 24, 56, "ROUND", DIM);
    text(frame, 288 - width_of("BEST TIME"), 56, "BEST TIME", DIM);
    // Stops at the visible rows or at ROUNDS, whichever comes first. Row k shows round k+1.
    for (std::size_t i = 0; i < c.visible && c.top + i < profile::ROUNDS; ++i) {
        const std::size_t k = c.top + i;
        const std::int32_t t = c.y + ROW_HEIGHT_PX * static_cast<std::int32_t>(i);
        if (k == c.selected) frame.rect(20, t, 276, 12, HIGHLIGHT);
        text(frame, 24, t + 2, Line::formatted("ROUND {}", k + 1).view(), BRIGHT);
        const auto& best = data_.best_rounds[k];
        // A round with no best time shows "--", right-aligned to 288 under its header.
        const Line time = best ? Line(presentation::compact_duration(*best)) : Line("--");
        text(frame, 288 - width_of(time.view()), t + 2, time.view(), BRIGHT);
    }
}

void ProfileScreen::draw_metrics(render::Frame& frame) const {
    const menu::Menu& c = view();
    text(frame, 24, 56, "STATISTIC", DIM);
    text(frame, 192, 56, "RUN", DIM);
    text(frame, 288 - width_of("TOTAL"), 56, "TOTAL", DIM);
    // Tab 1 takes totals from practice and tab 0 from lifetime. The RUN column always reads the
    // last run.
    const Stats& totals = tab_ == 1 ? data_.practice : data_.lifetime;
    const auto shown = [](const Metric& m, std::uint64_t v) {
        return Line(m.time ? presentation::compact_duration(v) : presentation::compact_count(v));
    };
    for (std::size_t i = 0; i < c.visible && c.top + i < METRICS.size(); ++i) {
        const std::size_t k = c.top + i;
        const Metric& m = METRICS[k];
        const std::int32_t t = c.y + ROW_HEIGHT_PX * static_cast<std::int32_t>(i);
        if (k == c.selected) frame.rect(20, t, 276, 12, HIGHLIGHT);
        // The rules at 148 and 220 frame the RUN column, whose values right-align to 216.
        frame.rect(148, t, 1, 12, RULE);
        frame.rect(220, t, 1, 12, RULE);
        text(frame, 24, t + 2, m.label, BRIGHT);
        // m.counter is a pointer to a Stats member, so one metric reads the same field from the
        // last run and from the totals.
        const Line run = data_.last_run ? shown(m, data_.last_run->stats.*m.counter) : Line("--");
        text(frame, 216 - width_of(run.view()), t + 2, run.view(), BRIGHT);
        const Line total = shown(m, totals.*m.counter);
        text(frame, 288 - width_of(total.view()), t + 2, total.view(), BRIGHT);
    }
}

void ProfileScreen::draw_achievements(render::Frame& frame, const Filtered& list) const {
    const menu::Menu& c = view();
    for (std::size_t i = 0; i < c.visible && c.top + i < list.size; ++i) {
        const std::size_t k = c.top + i;
        // list maps a filtered row k to the achievement index a. That index is used for the table
        // entry, the unlock state and the pane.
        const std::size_t a = list[k];
        const Achievement& entry = ACHIEVEMENTS[a];
        const std::int32_t t = c.y + ROW_HEIGHT_PX * static_cast<std::int32_t>(i);
        const bool selected = k == c.selected;
        if (selected) frame.rect(20, t, 276, 12, HIGHLIGHT);
        if (unlocked(a)) {
            // An unlocked row gets 7 pixels at x 25..31 whose y offsets fall and then rise,
            // forming a check mark. A locked row gets a 7x7 outline box.
            constexpr std::array<std::int32_t, 7> DROP{5, 6, 7, 6, 5, 4, 3};
            for (std::int32_t j = 0; j < 7; ++j) frame.pixel(25 + j, t + DROP[static_cast<std::size_t>(j)], GREEN);
        } else {
            frame.rect(25, t + 2, 7, 1, DIM);
            frame.rect(25, t + 8, 7, 1, DIM);
            frame.rect(25, t + 2, 1, 7, DIM);
            frame.rect(31, t + 2, 1, 7, DIM);
        }
        Line name(entry.name);
        // Upper-cases ASCII a–z only. The buffer is sized to Line's capacity, the most a Line's
        // view holds.
        std::array<char, Line::capacity()> upper{};
        const std::string_view raw = name.view();
        for (std::size_t j = 0; j < raw.size(); ++j)
            upper[j] = raw[j] >= 'a' && raw[j] <= 'z' ? static_cast<char>(raw[j] - 'a' + 'A') : raw[j];
        text(frame, 40, t + 2, std::string_view(upper.data(), raw.size()), selected || unlocked(a) ? BRIGHT : DIM);
        const Line points = Line::formatted("{}", entry.points);
        text(frame, 288 - width_of(points.view()), t + 2, points.view(), DIM);
    }
    // With an empty filter, tab 1 (LOCKED) means every achievement is earned. The other tabs get
    // the not-yet message.
    if (list.size == 0) {
        text(frame, 32, 80, tab_ == 1 ? "EVERY CHALLENGE IS COMPLETE" : "NO ACHIEVEMENTS UNLOCKED YET", GOLD);
        text(frame, 32, 100, tab_ == 1 ? "ALL 49 ACHIEVEMENTS EARNED" : "START NEW GAME TO EARN THEM", BRIGHT);
    }
}

void ProfileScreen::draw_footer(render::Frame& frame) const {
    const menu::Menu& c = view();
    const std::size_t n = rows();
    // For example, top 5, visible 7 and 20 rows give "6-12 OF 20". On the last page, top 15 gives
    // min(20, 22), so "16-20 OF 20".
    const Line range = n == 0 ? Line("0 OF 0")
                              : Line::formatted("{}-{} OF {}", c.top + 1, std::min(n, c.top + c.visible), n);
    text(frame, 16, 144, range.view(), DIM);
    if (statistics_) {
        text(frame, 160, 144, tab_ == 2 ? "STANDARD RUNS ONLY" : "EXACT VALUES BELOW", DIM);
        return;
    }
    std::uint32_t points = 0;
    // Sums the points of the unlocked keys, skipping keys at or above ACHIEVEMENT_COUNT so that
    // none indexes past ACHIEVEMENTS.
    for (const auto& entry : data_.unlocked)
        if (entry.first < ACHIEVEMENT_COUNT) points += ACHIEVEMENTS[entry.first].points;
    const Line total = Line::formatted("{}/{} PTS", points, ALL_POINTS);
    text(frame, 304 - width_of(total.view()), 144, total.view(), DIM);
}

void ProfileScreen::draw_scroll_bar(render::Frame& frame) const {
    const menu::Menu& c = view();
    const std::size_t n = rows();
    // The bar is drawn only when rows exceed the visible count. This also keeps n - visible above
    // 0 for the offset division.
    if (n <= c.visible) return;
    const auto visible = static_cast<std::int32_t>(c.visible);
    const std::int32_t h = ROW_HEIGHT_PX * visible;
    // The track leaves 12 pixels at each end for the arrows.
    const std::int32_t track = h - 24;
    // For example, 7 visible rows give h 84 and track 60. With 20 rows the thumb is 60*7/20 = 21.
    // At the last top, 13, the offset is 39, so the thumb ends at the track's end. The thumb is
    // never shorter than 8.
    const std::int32_t thumb = std::max(track * visible / static_cast<std::int32_t>(n), 8);
    const std::int32_t offset =
        (track - thumb) * static_cast<std::int32_t>(c.top) / (static_cast<std::int32_t>(n) - visible);
    frame.rect(301, c.y + 12, 2, track, HIGHLIGHT);
    frame.rect(300, c.y + 12 + offset, 4, thumb, DIM);
    // Each arrow is bright while more rows lie in its direction, and drawn in HIGHLIGHT otherwise.
    const render::Color up = c.top > 0 ? BRIGHT : HIGHLIGHT;
    frame.rect(302, c.y + 3, 1, 1, up);
    frame.rect(301, c.y + 4, 3, 1, up);
    frame.rect(300, c.y + 5, 5, 1, up);
    const render::Color down = c.top + c.visible < n ? BRIGHT : HIGHLIGHT;
    frame.rect(300, c.y + h - 7, 5, 1, down);
    frame.rect(301, c.y + h - 6, 3, 1, down);
    frame.rect(302, c.y + h - 5, 1, 1, down);
}

void ProfileScreen::draw_details(render::Frame& frame, const Filtered& list) const {
    const std::size_t s = view().selected;
    if (show_details_) {
        text(frame, 16, 160, "PROFILE NOT SAVING", WARNING);
        for (std::size_t i = 0; i < explanation_.size() && i < 4; ++i)
            text(frame, 16, 172 + 10 * static_cast<std::int32_t>(i), explanation_[i], BRIGHT);
        return;
    }
    if (statistics_ && tab_ == 2) {
        text(frame, 16, 160, Line::formatted("ROUND {} - BEST CLEAR TIME", s + 1).view(), GOLD);
        // A selection at or past ROUNDS has no time and takes the not-recorded branch.
        const auto& best = s < profile::ROUNDS ? data_.best_rounds[s] : std::nullopt;
        if (best) {
            text(frame, 16, 176, full_duration(*best).view(), BRIGHT);
            text(frame, 16, 192, "ACTIVE PLAY TIME - STANDARD RUNS", DIM);
        } else {
            text(frame, 16, 176, "NO STANDARD CLEAR RECORDED", BRIGHT);
            text(frame, 16, 192, "CLEAR THIS ROUND TO SET A TIME", DIM);
        }
        return;
    }
    if (statistics_) {
        // The selection is clamped to the last metric.
        const Metric& m = METRICS[std::min(s, METRICS.size() - 1)];
        const Stats& totals = tab_ == 1 ? data_.practice : data_.lifetime;
        const auto full = [&](std::uint64_t v) { return m.time ? full_duration(v) : Line::formatted("{}", v); };
        text(frame, 16, 160, m.label, GOLD);
        const Line run = data_.last_run ? full(data_.last_run->stats.*m.counter) : Line("--");
        text(frame, 16, 174, Line::formatted("RUN   {}", run.view()).view(), BRIGHT);
        text(frame, 16, 186, Line::formatted("TOTAL {}", full(totals.*m.counter).view()).view(), BRIGHT);
        // The note is chosen in this order: no run recorded, then a practice run, then a time
        // metric, and otherwise the totals note.
        std::string_view note = "TOTALS KEEP YOUR LIFETIME PROGRESS";
        if (!data_.last_run) note = "START NEW GAME TO RECORD A RUN";
        else if (practice_run()) note = "PRACTICE RUN - ACHIEVEMENTS OFF";
        else if (m.time) note = "TIME COUNTS ACTIVE PLAY ONLY";
        text(frame, 16, 200, note, DIM);
        return;
    }
    // Only reached when the filtered list has no row at the selection, which happens when the
    // filter is empty.
    if (s >= list.size) {
        text(frame, 16, 160, "TRY ANOTHER FILTER", GOLD);
        text(frame, 16, 176, "LEFT/RIGHT OR CLICK THE TABS", BRIGHT);
        return;
    }
    const std::size_t a = list[s];
    const Achievement& entry = ACHIEVEMENTS[a];
    const bool done = unlocked(a);
    text(frame, 16, 160, Line::formatted("{} - {} POINTS", done ? "UNLOCKED" : "LOCKED", entry.points).view(),
         done ? GREEN : GOLD);
    // The selected achievement's description lines are drawn 10 pixels apart from y 176.
    const auto& lines = descriptions_[a];
    for (std::size_t i = 0; i < lines.size(); ++i)
        text(frame, 16, 176 + 10 * static_cast<std::int32_t>(i), lines[i], BRIGHT);
}

}  // namespace profile::screen
