#pragma once
// The OpenGL 3.3 core renderer: the scene's shapes instanced (one draw per shape kind, whatever the
// number of balls and rail segments; spheres ray cast on quads, thin rails as ribbons), lamp glows,
// labels, then the interface in its draw order with its texts packed in atlas pages.
// Needs a current GL context for everything after construction. Built for OpenGL ES 3.0 (WebGL 2)
// with RB_GLES: the same code and shaders, with the ES version line.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/backend/gl/camera_view.h"
#include "eng/backend/gl/fonts.h"
#include "eng/backend/gl/scene_collect.h"
#include "eng/backend/gl/ui_collect.h"
#include "gl_api.h"

namespace eng::gl {

class GlRenderer {
public:
    static constexpr int kMaxLights = 8;
    // The lit programs come in these light counts (the last is kMaxLights).
    static constexpr std::array<int, 4> kLightVariants{0, 2, 4, kMaxLights};

    explicit GlRenderer(Fonts& fonts) : fonts_(fonts) {}
    // Machine captions are drawn with at least this font size in pixels, however far the camera is.
    void setMinCaptionPixels(float px) { minCaptionPixels_ = px; }
    // The font size of the smallest machine caption the last scene drew, in pixels (0: none).
    float smallestCaptionPixels() const { return smallestCaption_; }
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the interface's shaders and builds the shapes; false with the reason. Each of the
    // scene's programs waits for the first frame that draws with it.
    bool init(std::string* why);

    void beginFrame(int width, int height, Color clear);
    void drawScene(const SceneDraw& scene, const CameraView& camera);
    // The interface from item `first` on.
    void drawUi(const std::vector<UiItem>& items, std::size_t first = 0);
    // Frees text rasters not drawn for a while.
    void endFrame();

    // The pixels of the frame drawn so far, RGBA rows top to bottom.
    bool readPixels(std::vector<std::uint8_t>& rgba, int* width, int* height);
    // The same written as a PNG file; false with the reason.
    bool writePicture(const std::string& path, std::string* why);

    // For tests and benchmarks.
    int drawCalls() const { return drawCalls_; }

private:
    struct Shape {
        GLuint vao = 0, vbo = 0, ebo = 0, instances = 0;
        GLsizei indexCount = 0;
    };
    struct Texture {
        GLuint id = 0;
        int width = 0, height = 0;
        Vec2 uv0{0, 0}, uv1{1, 1};
        bool own = true;  // a texture of its own, not a place in an atlas page
        std::uint64_t lastUsed = 0;
    };
    // Texts share a few large textures, packed in shelves, so the interface draws in a call or two.
    struct AtlasPage {
        GLuint id = 0;
        int x = 0, y = 0, shelf = 0;
    };
    static constexpr int kAtlasSize = 1024, kAtlasPages = 4;
    struct QuadVertex {
        float x, y, z, u, v;
        float r, g, b, a;
        float halfW, halfH, corner;
    };

    // Set-up (gl_renderer.cpp).
    GLint uniform(GLuint program, const char* name);
    void buildShape(Shape& s, const struct MeshData& m);
    void instanceAttributes();
    // The lit programs: one per kind and light count.
    enum class Lit { Mesh, Sphere, Ribbon, Count };
    // A scene program, built the first time it is asked for (a software renderer keeps over a
    // megabyte for each, so light counts a scene never shows are never built); 0 when the driver
    // refuses it, said once in the log, and the machine is left out from then on.
    GLuint litProgram(Lit kind, std::size_t variant);
    GLuint glowProgram();
    GLuint sceneProgram(GLuint& slot, const char* vs, const std::string& fs);
    // The scene (gl_scene.cpp). Sets up the program of `kind` with the fewest lights that holds the
    // scene's; 0 if it cannot be built.
    GLuint setLighting(Lit kind, const SceneDraw& scene, const CameraView& camera);
    void drawInstances(Shape& s, const MeshInstance* instances, std::size_t count);
    // Instanced quads of a shape drawn in its shader (ray-cast spheres, ribbons).
    void drawQuads(Lit kind, GLuint vao, GLuint buffer, const std::vector<MeshInstance>& instances,
                   const SceneDraw& scene, const CameraView& camera);
    void drawGlows(const std::vector<LightItem>& lights, const CameraView& camera);
    void drawLabels(const std::vector<LabelItem>& labels, const CameraView& camera);
    // The interface and its caches (gl_interface.cpp).
    const Texture* text(const std::string& text, int pixelSize, float wrapWidth, TextAlign align, Vec4 ink,
                        int outline);
    const Texture* sprite(const std::string& name);
    Texture upload(const Bitmap& bmp);
    // A place in an atlas page, or a texture of its own when the pages are full or it is too big.
    Texture place(const Bitmap& bmp);
    void drop(Texture& t);
    // Solid: a fill that covers its pixels wholly (full alpha), drawn without blending.
    enum class QuadKind { Fill, Picture, Coverage, Rounded, Solid, Count };
    // One quad waiting to be drawn: its program and texture, and its extent on screen (interface
    // quads, in pixels) to tell which others it overlaps.
    struct QuadItem {
        QuadKind kind;
        GLuint texture;
        Vec2 min, max;
    };
    void addQuad(const Vec3 corners[4], const Vec2 uv[4], Vec4 color, QuadKind kind, GLuint texture,
                 Vec2 half, float corner);
    void addQuad(const Vec3 corners[4], Vec2 uv0, Vec2 uv1, Vec4 color, QuadKind kind, GLuint texture);
    // A piece of an interface fill whose whole rectangle is centred at `centre`.
    void addFill(const Rect& piece, Vec2 centre, Vec4 color, QuadKind kind, Vec2 half, float corner);
    // An interface item as drawn: its rectangle in pixels, program, texture and look.
    struct UiQuad {
        Rect r;
        QuadKind kind = QuadKind::Fill;
        GLuint tex = 0;
        Vec2 uv0{0, 0}, uv1{1, 1};
        Vec4 color{1, 1, 1, 1};
        Vec2 half{0, 0};
        float corner = 0;
    };
    // Up to three rectangles wholly covered, at every pixel centre, by a quad's opaque fill.
    struct OpaqueCore {
        std::array<Rect, 3> rects;
        std::size_t count = 0;
        void add(const Rect& r) {
            if (r.min.x < r.max.x && r.min.y < r.max.y) rects[count++] = r;
        }
        const Rect* begin() const { return rects.data(); }
        const Rect* end() const { return rects.data() + count; }
    };
    // a minus b, as up to four rectangles appended to out.
    static void subtract(const Rect& a, const Rect& b, std::vector<Rect>& out);
    // Each piece minus every rectangle of the core, in place.
    void subtractAll(std::vector<Rect>& pieces, const OpaqueCore& cuts);
    // Where the quad's opaque fill hides what lies under it; nothing if it is not one.
    static OpaqueCore opaqueCore(const UiQuad& q);
    // Draws the quads added since the last flush; `reorder` lets those that do not overlap be drawn
    // out of order, batch by batch.
    void flushQuads(const Mat4& matrix, bool reorder);

    Fonts& fonts_;
    bool ready_ = false;
    bool sceneFailed_ = false;  // a scene program was refused
    std::array<std::array<GLuint, kLightVariants.size()>, std::size_t(Lit::Count)> litPrograms_{};
    GLuint glowProgram_ = 0;
    std::array<GLuint, std::size_t(QuadKind::Count)> quadProgram_{};
    std::array<Shape, std::size_t(eng::gl::Shape::Count)> shapes_{};
    // Rings of kCoarseSides for round shapes whose radius is under kCoarseBelowPixels on screen: there
    // a ring of 14 sides strays from the circle by at most r (1 - cos(pi / 14)), half a pixel.
    static constexpr int kCoarseSides = 14;
    static constexpr std::array<float, std::size_t(eng::gl::Shape::Count)> kCoarseBelowPixels{0,  0, 20, 0,
                                                                                              20, 0, 0};
    std::array<Shape, std::size_t(eng::gl::Shape::Count)> coarse_{};
    GLuint sphereVao_ = 0, sphereCorners_ = 0, sphereInstances_ = 0;
    GLuint ribbonVao_ = 0, ribbonCorners_ = 0, ribbonInstances_ = 0;
    std::vector<MeshInstance> visible_, small_, thin_;
    GLuint glowVao_ = 0, glowCorners_ = 0, glowInstances_ = 0;
    GLuint quadVao_ = 0, quadVbo_ = 0;
    GLuint white_ = 0;
    std::vector<QuadVertex> quads_, ordered_;
    std::vector<QuadItem> quadItems_;
    std::vector<UiQuad> uiQuads_;
    std::vector<Rect> pieces_, rim_, cut_;  // kept between frames, so cutting allocates nothing
    std::vector<std::size_t> order_;
    std::vector<int> layer_;
    std::map<std::pair<GLuint, const char*>, GLint> uniforms_;
    std::unordered_map<std::string, Texture> texts_;
    std::vector<AtlasPage> pages_;
    bool atlasFull_ = false;
    std::unordered_map<std::string, Texture> sprites_;
    std::uint64_t frame_ = 0;
    int width_ = 0, height_ = 0;
    float minCaptionPixels_ = 0;
    float smallestCaption_ = 0;
    int drawCalls_ = 0;
};

}  // namespace eng::gl
