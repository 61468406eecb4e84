#include "front/menu.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using menu::Menu;

Menu title_menu() { return Menu{.selected = 0, .top = 0, .visible = 3, .y = 144, .row_height = 16}; }

TEST(Menu, ShowScrollsTheLeastThatBringsTheRowIntoView) {
    struct Case {
        std::size_t top, index, count, want_top;
    };
    const Case cases[] = {
        {0, 6, 7, 4},  // down past the window: the row becomes the last visible
        {0, 2, 7, 0},  // already visible
        {4, 1, 7, 1},  // up past the window: the row becomes the first visible
        {4, 5, 7, 4},
        {6, 6, 7, 4},  // a top beyond the list is pulled back
        {0, 1, 2, 0},  // fewer rows than the window
        {3, 9, 7, 4},  // an index past the list still keeps the window inside it
    };
    for (const Case& c : cases) {
        Menu m = title_menu();
        m.top = c.top;
        m.show(c.index, c.count);
        EXPECT_EQ(m.selected, c.index) << c.top << " " << c.index;
        EXPECT_EQ(m.top, c.want_top) << c.top << " " << c.index << " " << c.count;
    }
}

TEST(Menu, ScrollHoldsTheWindowAndKeepsTheHighlightVisible) {
    Menu m = title_menu();
    m.show(6, 7);
    m.scroll(-5, 7);
    EXPECT_EQ(m.top, 0u);
    EXPECT_EQ(m.selected, 2u);
    m.scroll(1, 7);
    EXPECT_EQ(m.top, 1u);
    EXPECT_EQ(m.selected, 2u);
    m.scroll(100, 7);
    EXPECT_EQ(m.top, 4u);
    EXPECT_EQ(m.selected, 4u);
    // A list no longer than the window cannot scroll.
    Menu short_list = title_menu();
    short_list.selected = 1;
    short_list.scroll(3, 2);
    EXPECT_EQ(short_list.top, 0u);
    EXPECT_EQ(short_list.selected, 1u);
    // Nothing to hold the highlight to.
    Menu empty = title_menu();
    empty.selected = 5;
    empty.scroll(1, 0);
    EXPECT_EQ(empty.top, 0u);
    EXPECT_EQ(empty.selected, 0u);
}

TEST(Menu, HitFindsTheRowUnderThePointer) {
    Menu m = title_menu();
    m.top = 2;
    struct Case {
        std::int32_t x, y;
        std::optional<std::size_t> row;
    };
    const Case cases[] = {
        {24, 144, 2},   {295, 159, 2}, {100, 160, 3},          {100, 191, 4},
        {23, 150, {}},  {296, 150, {}}, {100, 143, {}},          {100, 192, {}},  // past the visible rows
        {-5, 150, {}},  {100, -2147483647 - 1, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(m.hit(c.x, c.y, 7), c.row) << c.x << "," << c.y;
    // Rows past the list's end are not hit.
    EXPECT_EQ(m.hit(100, 176, 4), std::nullopt);
    EXPECT_EQ(m.hit(100, 160, 4), 3u);
    // A menu without a row height hits nothing.
    m.row_height = 0;
    EXPECT_EQ(m.hit(100, 150, 7), std::nullopt);
}

}  // namespace
