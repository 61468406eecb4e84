/*
 * Draws a batch of 8x8 indexed tiles either on the CPU into a render::Frame or on the GPU through
 * SDL's OpenGL renderer. GpuBatch::create packs every tile's colour indices into a single-channel
 * atlas 128 texels wide, and the per-line palette table from Batch::palette_rgb into an RGB
 * texture. draw then emits two triangles per run of shown rows through immediate-mode calls, using
 * the program built from the built-in shaders with the atlas on unit 0 and the palettes on unit 1.
 * Each GL section runs inside a State guard, which records the program, viewport, texture
 * bindings, flags and current texture coordinates and puts them back when the section ends.
 * upload_palettes replaces only the palette texture and requires the palette count that create
 * saw.
 */
#include "desktop/tile_batch.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "base/try.hpp"
#include "desktop/crt.hpp"
#include "desktop/tile_batch_frag.hpp"
#include "desktop/tile_batch_vert.hpp"

namespace desktop::tile_batch {

namespace {

constexpr std::size_t ATLAS_WIDTH = 128;
// Sixteen tiles per atlas row: tile 17 sits in row 1, column 1, at texels (8, 8).
constexpr std::size_t TILES_PER_ROW = ATLAS_WIDTH / 8;
constexpr GLenum CURRENT_TEXTURE_COORDS = 0x0B03;

std::string error_text(GLenum error) { return fmt::format("Tile compositor OpenGL error 0x{:04x}", error); }

// Reads a single get_error value: no error is success, and anything else becomes a failure
// carrying the code as four hex digits.
Result<void> compositor_error(const gl::Functions& gl) {
    const GLenum error = gl.get_error();
    if (error == GL_NO_ERROR) return {};
    return fail(error_text(error));
}

float elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

// The reference drawing: clears to the backdrop, hands every colour-line change to the frame, then
// paints the commands in order, each clipped at its end line. A full tile goes through frame.tile;
// otherwise only the set rows are painted pixel by pixel.
void Batch::cpu_draw(render::Frame& frame) const {
    frame.clear(backdrop);
    for (const auto& change : changes) frame.change_cram_line(change);
    for (const auto& command : commands) {
        // at() throws std::out_of_range for a palette or tile index outside the batch, whereas
        // GpuBatch::draw rejects such a command before drawing.
        const auto& colors = palettes.at(command.palette);
        const auto palette = render::PaletteRef::Cram(static_cast<std::uint8_t>(command.palette), colors);
        frame.clip_lines(command.end);
        const auto& tile = tiles.at(command.tile);
        // 255 means every row is shown, so the frame's own tile routine draws it whole.
        if (command.rows == 0xFF) {
            frame.tile(tile, palette, command.x, command.y, command.flip);
            continue;
        }
        const render::Slot slot = frame.slot(palette);
        // y counts screen rows as drawn, so the mask tests the drawn row, and a vertical flip
        // reads source row 7 - y: with flip.y, screen row 0 shows source row 7.
        for (unsigned y = 0; y < 8; ++y) {
            if (((command.rows >> y) & 1U) == 0) continue;
            const unsigned source_y = command.flip.y ? 7 - y : y;
            for (unsigned x = 0; x < 8; ++x) {
                const unsigned source_x = command.flip.x ? 7 - x : x;
                const std::uint8_t index = tile.index(source_x, source_y);
                // Index 0 is transparent: the pixel underneath stays.
                if (index == 0) continue;
                // The offset is added in 64-bit arithmetic before narrowing back to int32.
                frame.index_pixel(static_cast<std::int32_t>(static_cast<std::int64_t>(command.x) + x),
                                  static_cast<std::int32_t>(static_cast<std::int64_t>(command.y) + y), slot, index);
            }
        }
    }
    // Lifts the last command's clip so later drawing into the frame is not limited.
    frame.clip_lines(std::nullopt);
}

// Produces HEIGHT rows of palettes.size() * 16 RGB triples: for 2 palettes that is 96 bytes per
// line and 21504 in all.
void Batch::palette_rgb(std::vector<std::uint8_t>& out) const {
    out.clear();
    out.reserve(palettes.size() * 16 * 3 * render::HEIGHT);
    // Applied in place on the list itself would change the batch; a working
    // copy of the colours, changed as the lines go by.
    std::vector<render::Palette> current = palettes;
    // Index of the first change not yet applied; each line's scan starts there, so the applied
    // prefix is not revisited.
    std::size_t next = 0;
    std::vector<bool> applied(changes.size(), false);
    for (std::size_t y = 0; y < render::HEIGHT; ++y) {
        for (std::size_t i = next; i < changes.size(); ++i) {
            const auto& change = changes[i];
            if (applied[i] || change.line > y) continue;
            applied[i] = true;
            // A change naming a colour line beyond the batch's palettes is marked applied but has
            // no effect.
            if (change.cram_line < current.size()) current[change.cram_line] = change.colors;
        }
        while (next < changes.size() && applied[next]) ++next;
        // Every line carries all palettes as they stand after that line's changes, 16 colours
        // each.
        for (const auto& palette : current) {
            for (const auto& c : palette) {
                out.push_back(c.r);
                out.push_back(c.g);
                out.push_back(c.b);
            }
        }
    }
}

// Allocates a fresh vector on each call; the out-parameter form keeps its storage across frames.
std::vector<std::uint8_t> Batch::palette_rgb() const {
    std::vector<std::uint8_t> out;
    palette_rgb(out);
    return out;
}

std::string_view vertex_source() { return shaders::TILE_BATCH_VERT; }
std::string_view fragment_source() { return shaders::TILE_BATCH_FRAG; }

// The capabilities State saves and restores, and the ones draw turns off for its own drawing.
const std::array<GLenum, State::FLAG_COUNT> State::FLAGS{GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE,
                                                         GL_DITHER};

// Records the current program, active unit, viewport, the 2D binding on units 0 and 1, the five
// flags and the current texture coordinates.
State::State(const gl::Functions& gl, TexCoord4f tex_coord)
    : gl_(gl), tex_coord_(tex_coord), program_(gl.integer(GL_CURRENT_PROGRAM)), unit_(gl.integer(GL_ACTIVE_TEXTURE)) {
    gl_.get_integerv(GL_VIEWPORT, viewport_.data());
    for (std::size_t unit = 0; unit < bound_.size(); ++unit) {
        gl_.active_texture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        bound_[unit] = gl_.integer(GL_TEXTURE_BINDING_2D);
    }
    // Each binding query above switched the active unit, so the caller's unit is made active
    // again.
    gl_.active_texture(static_cast<GLenum>(unit_));
    for (std::size_t i = 0; i < FLAGS.size(); ++i) enabled_[i] = gl_.is_enabled(FLAGS[i]) == GL_TRUE;
    // The compositor's immediate-mode calls overwrite the current texture coordinates, so they are
    // saved as well.
    gl_.get_floatv(CURRENT_TEXTURE_COORDS, coords_.data());
}

// Restores the coordinates, flags and per-unit bindings, and only then the active unit, because
// binding each unit's texture requires making that unit active first.
State::~State() {
    tex_coord_(coords_[0], coords_[1], coords_[2], coords_[3]);
    for (std::size_t i = 0; i < FLAGS.size(); ++i) {
        if (enabled_[i]) {
            gl_.enable(FLAGS[i]);
        } else {
            gl_.disable(FLAGS[i]);
        }
    }
    for (std::size_t unit = 0; unit < bound_.size(); ++unit) {
        gl_.active_texture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        gl_.bind_texture(GL_TEXTURE_2D, static_cast<GLuint>(bound_[unit]));
    }
    gl_.active_texture(static_cast<GLenum>(unit_));
    gl_.viewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    gl_.use_program(static_cast<GLuint>(program_));
}

namespace {

// Only SDL's renderer named "opengl" is accepted; a failed info query also counts as not OpenGL.
bool is_opengl_renderer(SDL_Renderer* canvas) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(canvas, &info) == 0 && info.name != nullptr && std::strcmp(info.name, "opengl") == 0;
}

// Looks a GL entry point up by name for the current context; a name that cannot be found comes
// back null.
template <class Pointer>
Pointer entry(const char* name) {
    return reinterpret_cast<Pointer>(SDL_GL_GetProcAddress(name));
}

// Nearest filtering keeps neighbouring indices and colours from being blended; clamping stops
// sampling from wrapping to the far edge.
void set_sampling(const gl::Functions& gl) {
    gl.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// Fails unless the renderer is OpenGL, the four immediate-mode entry points exist, and the atlas,
// palette texture and HEIGHT fit GL_MAX_TEXTURE_SIZE; a batch with no palettes also fails.
Result<GpuBatch> GpuBatch::create(SDL_Renderer* canvas, const Batch& batch) {
    if (!is_opengl_renderer(canvas)) return fail("Tile batching requires desktop OpenGL");
    TRY(gl::flush(canvas));
    GpuBatch out;
    out.begin_ = entry<Begin>("glBegin");
    out.vertex2f_ = entry<Vertex2f>("glVertex2f");
    out.tex_coord4f_ = entry<State::TexCoord4f>("glTexCoord4f");
    out.end_ = entry<End>("glEnd");
    if (out.begin_ == nullptr || out.vertex2f_ == nullptr || out.tex_coord4f_ == nullptr || out.end_ == nullptr) {
        return fail("Compatibility drawing unavailable");
    }
    out.gl_ = TRY(gl::load());
    const gl::Functions& gl = out.gl_;
    out.tile_count_ = batch.tiles.size();
    out.palette_count_ = batch.palettes.size();
    // Rounded up to whole tile rows, with at least one row: 17 tiles need 2 rows, so 16 texels
    // high, and 0 tiles still get 8.
    out.atlas_height_ = std::max<std::size_t>((out.tile_count_ + TILES_PER_ROW - 1) / TILES_PER_ROW * 8, 8);
    // A negative reported limit becomes 0, which makes every size check below fail.
    const auto limit = static_cast<std::size_t>(std::max(gl.integer(GL_MAX_TEXTURE_SIZE), 0));
    // The palette texture is palette_count * 16 texels wide, hence the division: with a limit of
    // 2048, at most 128 palettes fit.
    if (out.palette_count_ == 0 || out.atlas_height_ > limit || out.palette_count_ > limit / 16 ||
        render::HEIGHT > limit) {
        return fail("Batch exceeds texture limits");
    }
    out.program_ = TRY(crt::compile_sources(gl, vertex_source(), fragment_source()));
    gl.gen_textures(1, &out.atlas_);
    gl.gen_textures(1, &out.palettes_);
    // A zero name means creation failed; a pending GL error is reported ahead of the generic text,
    // and whatever was already created is deleted by out's destructor on return.
    if (out.atlas_ == 0 || out.palettes_ == 0) {
        if (auto checked = compositor_error(gl); !checked) return fail(std::move(checked).error());
        return fail("OpenGL could not create a texture");
    }

    // One byte per texel holding the colour index; unused slots in the last row stay 0.
    std::vector<std::uint8_t> atlas(ATLAS_WIDTH * out.atlas_height_, 0);
    for (std::size_t n = 0; n < out.tile_count_; ++n) {
        const std::size_t left = n % TILES_PER_ROW * 8;
        const std::size_t top = n / TILES_PER_ROW * 8;
        for (unsigned y = 0; y < 8; ++y) {
            for (unsigned x = 0; x < 8; ++x) {
                // Tile n occupies the 8x8 block at (left, top); its row y, column x goes to texel
                // row top + y, column left + x.
                atlas[(top + y) * ATLAS_WIDTH + left + x] = batch.tiles[n].index(x, y);
            }
        }
    }
    // Filled into the member buffer so that upload_palettes can reuse its storage.
    batch.palette_rgb(out.palette_rgb_);
    {
        // The braces end the State guard before the error check below, so the caller's state is
        // put back even when an upload raised an error.
        const State state(gl, out.tex_coord4f_);
        const crt::Unpack unpack(gl);
        gl.active_texture(GL_TEXTURE0);
        gl.bind_texture(GL_TEXTURE_2D, out.atlas_);
        gl.tex_image_2d(GL_TEXTURE_2D, 0, GL_LUMINANCE8, static_cast<GLsizei>(ATLAS_WIDTH),
                        static_cast<GLsizei>(out.atlas_height_), 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, atlas.data());
        set_sampling(gl);
        gl.active_texture(GL_TEXTURE1);
        gl.bind_texture(GL_TEXTURE_2D, out.palettes_);
        // Width is palette_count * 16 colours and height one row per frame line, matching
        // palette_rgb's layout.
        gl.tex_image_2d(GL_TEXTURE_2D, 0, GL_RGB8, static_cast<GLsizei>(out.palette_count_ * 16),
                        static_cast<GLsizei>(render::HEIGHT), 0, GL_RGB, GL_UNSIGNED_BYTE, out.palette_rgb_.data());
        set_sampling(gl);
    }
    // Runs after State's destructor, so errors raised while restoring are caught as well.
    TRY(compositor_error(gl));
    return out;
}

// Starts from the default state, holding no GL objects, and takes over the other object's through
// move assignment.
GpuBatch::GpuBatch(GpuBatch&& other) noexcept { *this = std::move(other); }

// Releases this object's own GL objects, then takes the other's names and zeroes them there, so
// each texture and program is deleted by exactly one object.
GpuBatch& GpuBatch::operator=(GpuBatch&& other) noexcept {
    if (this != &other) {
        release();
        gl_ = other.gl_;
        program_ = std::exchange(other.program_, 0);
        atlas_ = std::exchange(other.atlas_, 0);
        palettes_ = std::exchange(other.palettes_, 0);
        atlas_height_ = other.atlas_height_;
        tile_count_ = other.tile_count_;
        palette_count_ = other.palette_count_;
        palette_rgb_ = std::move(other.palette_rgb_);
        begin_ = other.begin_;
        vertex2f_ = other.vertex2f_;
        tex_coord4f_ = other.tex_coord4f_;
        end_ = other.end_;
    }
    return *this;
}

GpuBatch::~GpuBatch() { release(); }

// Zero names are skipped, so a second release, or one on a moved-from object, deletes nothing.
void GpuBatch::release() {
    if (atlas_ != 0) gl_.delete_textures(1, &atlas_);
    if (palettes_ != 0) gl_.delete_textures(1, &palettes_);
    if (program_ != 0) gl_.delete_program(program_);
    atlas_ = 0;
    palettes_ = 0;
    program_ = 0;
}

// Rewrites the palette texture in place and leaves the atlas as it is. resolve_ms times building
// the bytes on the CPU; upload_ms times the whole GL section, including the State save and
// restore.
Result<transfer::Transfer> GpuBatch::upload_palettes(SDL_Renderer* canvas, const Batch& batch) {
    // The texture was sized for palette_count_ palettes, so a batch with a different count is
    // refused.
    if (batch.palettes.size() != palette_count_) return fail("Palette atlas dimensions changed");
    transfer::Transfer cost;
    auto started = std::chrono::steady_clock::now();
    batch.palette_rgb(palette_rgb_);
    cost.resolve_ms = elapsed_ms(started);
    TRY(gl::flush(canvas));
    started = std::chrono::steady_clock::now();
    {
        const State state(gl_, tex_coord4f_);
        const crt::Unpack unpack(gl_);
        gl_.active_texture(GL_TEXTURE1);
        gl_.bind_texture(GL_TEXTURE_2D, palettes_);
        gl_.tex_sub_image_2d(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(palette_count_ * 16),
                             static_cast<GLsizei>(render::HEIGHT), GL_RGB, GL_UNSIGNED_BYTE, palette_rgb_.data());
    }
    cost.upload_ms = elapsed_ms(started);
    TRY(compositor_error(gl_));
    // Reports the full texture size: for 2 palettes, 2 * 16 * 224 * 3 = 21504 bytes.
    cost.bytes = palette_upload_bytes();
    return cost;
}

// Checks the batch against the textures made by create, then draws every command's shown rows into
// rect's part of the output as triangles inside a single begin/end pair, using the compositor
// program.
Result<void> GpuBatch::draw(SDL_Renderer* canvas, const presentation::Rect& rect, const Batch& batch) {
    // Width must be at least WIDTH, since the centring shift below subtracts WIDTH from it in
    // size_t, and must fit an int; every tile and palette index must address the textures built by
    // create.
    const bool valid = batch.width >= render::WIDTH && batch.width <= INT_MAX &&
                       batch.tiles.size() == tile_count_ && batch.palettes.size() == palette_count_ &&
                       std::ranges::all_of(batch.commands, [&](const Command& c) {
                           return c.tile < tile_count_ && c.palette < palette_count_;
                       });
    if (!valid) return fail("Invalid batch command or changed atlas");
    int output_width = 0, output_height = 0;
    if (SDL_GetRendererOutputSize(canvas, &output_width, &output_height) != 0) return fail(SDL_GetError());
    TRY(gl::flush(canvas));
    {
        const State state(gl_, tex_coord4f_);
        // Blending, scissor, depth, culling and dithering are turned off so none of the caller's
        // settings affect the tiles; State switches back on whichever were on before.
        for (const GLenum flag : State::FLAGS) gl_.disable(flag);
        gl_.active_texture(GL_TEXTURE1);
        gl_.bind_texture(GL_TEXTURE_2D, palettes_);
        gl_.active_texture(GL_TEXTURE0);
        gl_.bind_texture(GL_TEXTURE_2D, atlas_);
        // GL counts rows from the bottom.
        const SDL_Rect to = rect.sdl();
        // Converts the top-left rect to GL's bottom-left origin: with an output height of 720, y
        // 40 and h 640, bottom is 720 - 40 - 640 = 40. The int64 difference is clamped to fit a
        // GLint.
        const auto bottom = std::clamp<std::int64_t>(std::int64_t{output_height} - to.y - to.h, INT_MIN, INT_MAX);
        gl_.viewport(to.x, static_cast<GLint>(bottom), to.w, to.h);
        gl_.use_program(program_);
        // Texture units 0 and 1 as bound above; palette_width is the palette texture's width in
        // texels.
        gl_.uniform1i(gl_.get_uniform_location(program_, "atlas"), 0);
        gl_.uniform1i(gl_.get_uniform_location(program_, "palettes"), 1);
        gl_.uniform1f(gl_.get_uniform_location(program_, "palette_width"),
                      static_cast<GLfloat>(palette_count_ * 16));

        const auto width = static_cast<double>(batch.width);
        // Centres console x 0 in a wider batch: for width 424 and a WIDTH of 320, shift is 52, so
        // x 0 lands on column 52.
        const double shift = static_cast<double>((batch.width - render::WIDTH) / 2);
        const auto atlas_height = static_cast<double>(atlas_height_);
        begin_(GL_TRIANGLES);
        for (const Command& c : batch.commands) {
            const double left = static_cast<double>(c.tile % TILES_PER_ROW * 8);
            const double top_texel = static_cast<double>(c.tile / TILES_PER_ROW * 8);
            const auto palette = static_cast<GLfloat>(c.palette);
            // Emits one vertex: u and v address the tile's corner in the atlas, the palette index
            // travels as the third texture coordinate, and x, y map to clip space. For x 0, dx 0,
            // shift 52 and width 424, px = 52 / 424 * 2 - 1, about -0.755.
            const auto corner = [&](unsigned dx, unsigned dy) {
                // With flip.x, the vertex at dx 0 takes texel column 8 and the one at dx 8 takes
                // column 0, which mirrors the whole quad.
                const double u = (left + (c.flip.x ? 8 - dx : dx)) / 128.0;
                const double v = (top_texel + (c.flip.y ? 8 - dy : dy)) / atlas_height;
                tex_coord4f_(static_cast<GLfloat>(u), static_cast<GLfloat>(v), palette, 1.0f);
                const double px = (static_cast<double>(c.x) + dx + shift) / width * 2.0 - 1.0;
                const double py = 1.0 - (static_cast<double>(c.y) + dy) / 224.0 * 2.0;
                vertex2f_(static_cast<GLfloat>(px), static_cast<GLfloat>(py));
            };
            // A row is drawn when its mask bit is set and its frame line comes before end; rows
            // above the frame (negative lines) always pass this test and fall outside clip space.
            const auto shown = [&](unsigned row) {
                const std::int64_t line = std::int64_t{c.y} + row;
                return ((c.rows >> row) & 1U) != 0 && (line < 0 || static_cast<std::uint64_t>(line) < c.end);
            };
            // Groups consecutive shown rows into one quad: the mask 0b11110011 with no clip gives
            // rows 0-1 and rows 4-7, two quads of 6 vertices each.
            for (unsigned row = 0; row < 8;) {
                if (!shown(row)) {
                    ++row;
                    continue;
                }
                const unsigned top = row;
                while (row < 8 && shown(row)) ++row;
                // Two triangles cover rows top up to row, exclusive, across all 8 columns; with
                // flip.y, v is mirrored over the whole tile, so screen row r shows source row 7 -
                // r, as in cpu_draw.
                corner(0, top);
                corner(0, row);
                corner(8, top);
                corner(8, top);
                corner(0, row);
                corner(8, row);
            }
        }
        end_();
    }
    // Checked after the State guard has restored the caller's state.
    return compositor_error(gl_);
}

std::string GpuBatch::description() const {
    // A string that GL does not return becomes empty text.
    const auto text = [&](GLenum name) {
        const GLubyte* value = gl_.get_string(name);
        return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
    };
    return fmt::format("{} / {} / {}", text(GL_VENDOR), text(GL_RENDERER), text(GL_VERSION));
}

}  // namespace desktop::tile_batch
