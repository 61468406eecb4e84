// Draw lists turned into SDL geometry, checked against hand-made draw data
// on a recording canvas.

#include "desktop/gui/canvas.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/desktop/fake_canvas.hpp"

namespace {

using desktop::gui::texture_id;

// Draw data built by hand, the way Dear ImGui lays it out.
class Data {
public:
    // Only the display offset and the framebuffer scale differ between tests; the 800 x 600
    // display size is the point window the high-density case speaks of, and Valid is set so the
    // data reads as a finished frame.
    Data(ImVec2 display_pos, ImVec2 scale) {
        data_.Valid = true;
        data_.DisplayPos = display_pos;
        data_.DisplaySize = ImVec2(800, 600);
        data_.FramebufferScale = scale;
    }

    // Each call appends a list and then resets CmdLists, because the push into pointers_ can
    // reallocate the array the draw data points at; the returned reference stays good across later
    // calls because each list sits behind its own unique_ptr.
    ImDrawList& list() {
        lists_.push_back(std::make_unique<ImDrawList>(nullptr));
        pointers_.push_back(lists_.back().get());
        data_.CmdLists = pointers_.data();
        data_.CmdListsCount = static_cast<int>(pointers_.size());
        return *lists_.back();
    }
    const ImDrawData& data() const { return data_; }

private:
    // lists_ owns the lists; pointers_ is the plain array of them that ImDrawData::CmdLists needs.
    std::vector<std::unique_ptr<ImDrawList>> lists_;
    std::vector<ImDrawList*> pointers_;
    ImDrawData data_;
};

void vertex(ImDrawList& list, ImVec2 pos, ImU32 colour = IM_COL32_WHITE, ImVec2 uv = ImVec2(0, 0)) {
    ImDrawVert v;
    v.pos = pos;
    v.uv = uv;
    v.col = colour;
    list.VtxBuffer.push_back(v);
}

// IdxOffset is read before the indices are appended, so successive commands lay their indices end
// to end in one buffer; the indices count from vtx_offset, and texture is a GUI image number,
// where 0 gives the font texture in these tests.
void command(ImDrawList& list, ImVec4 clip, std::vector<ImDrawIdx> indices, unsigned vtx_offset = 0,
             std::size_t texture = 0) {
    ImDrawCmd cmd;
    cmd.ClipRect = clip;
    cmd.TextureId = texture_id(texture);
    cmd.VtxOffset = vtx_offset;
    cmd.IdxOffset = static_cast<unsigned>(list.IdxBuffer.Size);
    cmd.ElemCount = static_cast<unsigned>(indices.size());
    for (ImDrawIdx i : indices) list.IdxBuffer.push_back(i);
    list.CmdBuffer.push_back(cmd);
}

// Used only as an identity: the tests compare it with the texture each recorded draw carries.
SDL_Texture* const FONT = reinterpret_cast<SDL_Texture*>(std::uintptr_t{0x1000});

// Fresh scratch buffers on each call, and no uploaded images, so every texture number but 0 draws
// without a texture.
Result<void> run(const Data& data, support::FakeCanvas& canvas) {
    std::vector<SDL_Vertex> vertices;
    std::vector<std::int32_t> indices;
    return desktop::gui::submit(data.data(), canvas, FONT, {}, vertices, indices);
}

// SDL declares no equality for SDL_Rect; this one lets the tests compare clips field by field.
bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(GuiCanvas, PositionsAndClipsFollowOffsetAndScale) {
    struct Case {
        const char* name;
        ImVec2 display_pos;
        ImVec2 scale;
        ImVec4 clip;
        SDL_FPoint vertex;  // where (10, 20) lands
        SDL_Rect rect;
    };
    // Positions subtract the display offset and then multiply by the scale: with offset (5, 8) the
    // vertex (10, 20) lands at (5, 12), and the clip's corner moves the same way while its size
    // stays 100 x 50; the clip's width and height come from the scaled size, not from the scaled
    // far corner.
    const Case cases[] = {
        // A 800 x 600 point window of 1600 x 1200 pixels.
        {"high density", {0, 0}, {2, 2}, {10, 20, 110, 70}, {20, 40}, {20, 40, 200, 100}},
        {"plain", {0, 0}, {1, 1}, {10, 20, 110, 70}, {10, 20}, {10, 20, 100, 50}},
        {"display offset", {5, 8}, {1, 1}, {10, 20, 110, 70}, {5, 12}, {5, 12, 100, 50}},
        // 15.75 and 30.75 truncate; 99.7 x 1.5 and 50.4 x 1.5 as well.
        {"fractions truncate", {0, 0}, {1.5f, 1.5f}, {10.5f, 20.5f, 110.2f, 70.9f}, {15, 30}, {15, 30, 149, 75}},
    };
    // Each case draws one triangle whose first vertex carries a distinct colour and texture
    // coordinate, so the conversion of both can be checked.
    for (const Case& c : cases) {
        Data data(c.display_pos, c.scale);
        ImDrawList& list = data.list();
        vertex(list, {10, 20}, IM_COL32(1, 2, 3, 4), {0.25f, 0.5f});
        vertex(list, {30, 20});
        vertex(list, {10, 40});
        command(list, c.clip, {0, 1, 2});
        support::FakeCanvas canvas;
        ASSERT_TRUE(run(data, canvas).has_value()) << c.name;
        ASSERT_EQ(canvas.draws.size(), 1u) << c.name;
        const auto& draw = canvas.draws[0];
        EXPECT_FLOAT_EQ(draw.vertices[0].position.x, c.vertex.x) << c.name;
        EXPECT_FLOAT_EQ(draw.vertices[0].position.y, c.vertex.y) << c.name;
        EXPECT_EQ(draw.vertices[0].color.r, 1) << c.name;
        EXPECT_EQ(draw.vertices[0].color.g, 2) << c.name;
        EXPECT_EQ(draw.vertices[0].color.b, 3) << c.name;
        EXPECT_EQ(draw.vertices[0].color.a, 4) << c.name;
        EXPECT_FLOAT_EQ(draw.vertices[0].tex_coord.x, 0.25f) << c.name;
        EXPECT_FLOAT_EQ(draw.vertices[0].tex_coord.y, 0.5f) << c.name;
        ASSERT_TRUE(draw.clip.has_value()) << c.name;
        EXPECT_TRUE(*draw.clip == c.rect) << c.name << ": " << draw.clip->x << "," << draw.clip->y << " "
                                         << draw.clip->w << "x" << draw.clip->h;
        EXPECT_EQ(draw.texture, FONT) << c.name;
        EXPECT_EQ(draw.indices, (std::vector<std::int32_t>{0, 1, 2})) << c.name;
        EXPECT_FALSE(canvas.clip.has_value()) << c.name << ": the clip is none afterwards";
    }
}

TEST(GuiCanvas, CallbacksAndClipsUnderOnePixelAreSkipped) {
    Data data({0, 0}, {2, 2});
    ImDrawList& list = data.list();
    for (int i = 0; i < 3; ++i) vertex(list, {0, 0});
    // At scale 2 this clip is 0.4 points, or 0.8 pixels, wide and is dropped; the next is 0.45
    // points, or 0.9 pixels, high; the third, half a point square, is exactly one pixel and is the
    // only one drawn.
    command(list, {10, 10, 10.4f, 50}, {0, 1, 2}, 0, 0);  // 0.8 pixels wide
    command(list, {10, 10, 50, 10.45f}, {0, 1, 2}, 0, 1);  // 0.9 pixels high
    command(list, {10, 10, 10.5f, 10.5f}, {0, 1, 2}, 0, 2);  // exactly one pixel
    command(list, {10, 10, 50, 50}, {0, 1, 2}, 0, 3);
    // The last command carries a callback, so it is skipped however large its clip.
    list.CmdBuffer.back().UserCallback = [](const ImDrawList*, const ImDrawCmd*) {};
    support::FakeCanvas canvas;
    ASSERT_TRUE(run(data, canvas).has_value());
    ASSERT_EQ(canvas.draws.size(), 1u);
    EXPECT_TRUE(*canvas.draws[0].clip == (SDL_Rect{20, 20, 1, 1}));
    EXPECT_FALSE(canvas.clip.has_value());
}

TEST(GuiCanvas, VertexOffsetReachesPast65536Vertices) {
    Data data({0, 0}, {1, 1});
    ImDrawList& list = data.list();
    for (int i = 0; i < 70'000; ++i) vertex(list, {static_cast<float>(i % 800), static_cast<float>(i / 800)});
    command(list, {0, 0, 800, 600}, {0, 1, 2});
    // With vertex offset 65536, index 4463 reaches vertex 65536 + 4463 = 69999, beyond what a
    // 16-bit index can name alone; the submitted indices carry the offset added in.
    command(list, {0, 0, 800, 600}, {0, 1, 4463}, 65'536);
    support::FakeCanvas canvas;
    ASSERT_TRUE(run(data, canvas).has_value());
    ASSERT_EQ(canvas.draws.size(), 2u);
    EXPECT_EQ(canvas.draws[0].indices, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(canvas.draws[1].indices, (std::vector<std::int32_t>{65'536, 65'537, 69'999}));
    // Every draw gets the whole list's vertices.
    EXPECT_EQ(canvas.draws[1].vertices.size(), 70'000u);
    EXPECT_FLOAT_EQ(canvas.draws[1].vertices[69'999].position.x, 69'999 % 800);
}

TEST(GuiCanvas, EachListDrawsItsOwnVerticesAndUnknownTexturesDrawPlain) {
    Data data({0, 0}, {1, 1});
    ImDrawList& first = data.list();
    for (int i = 0; i < 4; ++i) vertex(first, {1, 1});
    command(first, {0, 0, 100, 100}, {0, 1, 3}, 0, 0);
    ImDrawList& second = data.list();
    for (int i = 0; i < 3; ++i) vertex(second, {2, 2});
    // Numbers 1 and 9 were never uploaded, so both draws go out with no texture rather than
    // failing.
    command(second, {0, 0, 100, 100}, {2, 1, 0}, 0, 1);  // never uploaded
    command(second, {0, 0, 100, 100}, {2, 1, 0}, 0, 9);
    support::FakeCanvas canvas;
    ASSERT_TRUE(run(data, canvas).has_value());
    ASSERT_EQ(canvas.draws.size(), 3u);
    EXPECT_EQ(canvas.draws[0].vertices.size(), 4u);
    EXPECT_EQ(canvas.draws[0].texture, FONT);
    EXPECT_EQ(canvas.draws[1].vertices.size(), 3u);
    EXPECT_FLOAT_EQ(canvas.draws[1].vertices[0].position.x, 2);
    EXPECT_EQ(canvas.draws[1].texture, nullptr);
    EXPECT_EQ(canvas.draws[2].texture, nullptr);
}

TEST(GuiCanvas, AFailedDrawStopsAtOnce) {
    Data data({0, 0}, {1, 1});
    ImDrawList& list = data.list();
    for (int i = 0; i < 3; ++i) vertex(list, {0, 0});
    command(list, {0, 0, 10, 10}, {0, 1, 2});
    command(list, {5, 5, 20, 20}, {0, 1, 2});
    command(list, {0, 0, 30, 30}, {0, 1, 2});
    support::FakeCanvas canvas;
    // The fake canvas refuses the second geometry call; submit returns its error at once, the
    // third command is never reached, and the clip set for the refused draw, (5, 5) to (20, 20) as
    // 15 x 15, is left in place.
    canvas.fail_at = 1;
    const auto drawn = run(data, canvas);
    ASSERT_FALSE(drawn.has_value());
    EXPECT_EQ(drawn.error(), "geometry refused");
    EXPECT_EQ(canvas.draws.size(), 1u);
    ASSERT_TRUE(canvas.clip.has_value());
    EXPECT_TRUE(*canvas.clip == (SDL_Rect{5, 5, 15, 15}));
}

}  // namespace
