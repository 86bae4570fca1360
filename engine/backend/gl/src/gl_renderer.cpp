// The GL renderer's set-up, frame start and read-back; its scene is drawn in gl_scene.cpp, its
// interface in gl_interface.cpp, from the programs of gl_shaders.cpp.
#include "gl_renderer.h"

#include <cstddef>
#include <cstring>

#include "eng/backend/gl/meshes.h"
#include "eng/backend/gl/png.h"
#include "eng/log.h"
#include "gl_shaders.h"

namespace eng::gl {
namespace {

void* offset(std::size_t bytes) {
    // glVertexAttribPointer takes its byte offset into the bound buffer in the form of a pointer.
    return reinterpret_cast<void*>(bytes);
}

// A vertex array of 2D corners (attribute 0) with its instance buffer bound, ready for the
// per-instance attributes.
void cornerArray(GLuint& vao, GLuint& corners, GLuint& instances, const float* data, std::size_t bytes) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &corners);
    glBindBuffer(GL_ARRAY_BUFFER, corners);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &instances);
    // Attribute 0 keeps the corner buffer, which glVertexAttribPointer recorded when it was
    // called; the attributes set after this read from the instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instances);
}

}  // namespace

// ---- set-up

GLint GlRenderer::uniform(GLuint program, const char* name) {
    // Asking GL by name costs a string search per call, a dozen calls a draw; the names are literals.
    auto [it, fresh] = uniforms_.try_emplace({program, name}, -1);
    // A name the program lacks stays in the map as -1, so it too is looked up only once; GL
    // ignores uniform calls on location -1.
    if (fresh) it->second = glGetUniformLocation(program, name);
    return it->second;
}

GlRenderer::~GlRenderer() {
    if (!ready_) return;
    auto dropShape = [](Shape& s) {
        glDeleteVertexArrays(1, &s.vao);
        glDeleteBuffers(1, &s.vbo);
        glDeleteBuffers(1, &s.ebo);
        glDeleteBuffers(1, &s.instances);
    };
    for (auto& s : shapes_) dropShape(s);
    for (auto& s : coarse_)
        if (s.vao) dropShape(s);
    glDeleteVertexArrays(1, &ribbonVao_);
    glDeleteBuffers(1, &ribbonCorners_);
    glDeleteBuffers(1, &ribbonInstances_);
    glDeleteVertexArrays(1, &sphereVao_);
    glDeleteBuffers(1, &sphereCorners_);
    glDeleteBuffers(1, &sphereInstances_);
    glDeleteVertexArrays(1, &glowVao_);
    glDeleteBuffers(1, &glowCorners_);
    glDeleteBuffers(1, &glowInstances_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteTextures(1, &white_);
    // A raster packed in an atlas page does not own its texture, so drop deletes only the separate
    // ones; the shared pages go once each in the next loop.
    for (auto& [k, t] : texts_) drop(t);
    for (auto& page : pages_) glDeleteTextures(1, &page.id);
    // A picture that could not be read is kept with id 0, which GL ignores here.
    for (auto& [k, t] : sprites_) glDeleteTextures(1, &t.id);
    // Programs never built are 0, which GL passes over.
    for (const auto& variants : litPrograms_)
        for (GLuint p : variants) glDeleteProgram(p);
    glDeleteProgram(glowProgram_);
    // Solid holds the same program name as Fill, so it is left out to delete that program once.
    for (std::size_t k = 0; k < quadProgram_.size(); ++k)
        if (QuadKind(k) != QuadKind::Solid) glDeleteProgram(quadProgram_[k]);
}

// Builds a program on first use and keeps it in slot. The first failure sets sceneFailed_, after
// which no other scene program is tried, so the error is logged once instead of every frame;
// programs already built are still returned.
GLuint GlRenderer::sceneProgram(GLuint& slot, const char* vs, const std::string& fs) {
    if (slot || sceneFailed_) return slot;
    std::string why;
    slot = program(vs, fs.c_str(), &why);
    if (!slot) {
        sceneFailed_ = true;
        Log::error("The machine cannot be drawn, only the interface: " + why);
    }
    return slot;
}

GLuint GlRenderer::litProgram(Lit kind, std::size_t variant) {
    static const std::array<const char*, std::size_t(Lit::Count)> kVs{kMeshVs, kSphereVs, kRibbonVs};
    static const std::array<const char*, std::size_t(Lit::Count)> kFsMain{kMeshFsMain, kSphereFsMain,
                                                                          kRibbonFsMain};
    GLuint& slot = litPrograms_[std::size_t(kind)][variant];
    // Tested here as well as in sceneProgram, so that an already built program costs no string
    // assembly.
    if (slot || sceneFailed_) return slot;
    // The #version line has to come first in the source, so the light count is defined after it
    // and before the shared shading code. Each pair of kind and variant thus gets its own program
    // and slot.
    std::string fs = "#version 330 core\n#define RB_LIGHTS " + std::to_string(kLightVariants[variant]) +
                     "\n" + kShade + kFsMain[std::size_t(kind)];
    return sceneProgram(slot, kVs[std::size_t(kind)], fs);
}

GLuint GlRenderer::glowProgram() {
    return sceneProgram(glowProgram_, kGlowVs, kGlowFs);
}

// Needs a current GL context. On failure it returns false with ready_ still unset, and drawUi then
// draws nothing.
bool GlRenderer::init(std::string* why) {
    // Only the interface's programs: each of the scene's is built by the first frame that draws with
    // it, so a menu's first picture does not wait for them (a software renderer compiles each one).
    for (std::size_t k = 0; k < quadProgram_.size(); ++k) {
        if (QuadKind(k) == QuadKind::Solid) continue;  // the fill's program, drawn without blending
        // The enum's own number reaches the shader as RB_QUAD, so reordering QuadKind changes
        // which number each program is compiled with.
        std::string fs = "#version 330 core\n#define RB_QUAD " + std::to_string(k) + "\n" + kQuadFs;
        quadProgram_[k] = program(kQuadVs, fs.c_str(), why);
        if (!quadProgram_[k]) return false;
    }
    quadProgram_[std::size_t(QuadKind::Solid)] = quadProgram_[std::size_t(QuadKind::Fill)];

    buildShape(shapes_[std::size_t(eng::gl::Shape::Sphere)], makeSphere(32, 16));
    buildShape(shapes_[std::size_t(eng::gl::Shape::Cube)], makeCube());
    buildShape(shapes_[std::size_t(eng::gl::Shape::Cylinder)], makeCylinder(20));
    buildShape(shapes_[std::size_t(eng::gl::Shape::Plane)], makePlane());
    buildShape(shapes_[std::size_t(eng::gl::Shape::Disc)], makeCylinder(40));
    // Only these two shapes get a coarse version; the other entries of coarse_ keep no vertex
    // array, which is why the destructor tests for one.
    buildShape(coarse_[std::size_t(eng::gl::Shape::Cylinder)], makeCylinder(kCoarseSides));
    buildShape(coarse_[std::size_t(eng::gl::Shape::Disc)], makeCylinder(kCoarseSides));
    buildShape(shapes_[std::size_t(eng::gl::Shape::Leg)], makeCylinder(16, false));

    // Ray-cast spheres: a quad of corners -1..1 with the instance attributes of the meshes.
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    cornerArray(sphereVao_, sphereCorners_, sphereInstances_, quad, sizeof quad);
    // Relies on cornerArray having left both the vertex array and its instance buffer bound.
    instanceAttributes();

    // Ribbons: x along the leg (-0.5..0.5), y across it (-1..1).
    const float ribbon[] = {-0.5f, -1, 0.5f, -1, -0.5f, 1, 0.5f, 1};
    cornerArray(ribbonVao_, ribbonCorners_, ribbonInstances_, ribbon, sizeof ribbon);
    instanceAttributes();

    // Glows: a quad of corners -1..1, instanced.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    cornerArray(glowVao_, glowCorners_, glowInstances_, corners, sizeof corners);
    // A glow instance is eight floats, read as two vec4s: attribute 1 at byte 0 and attribute 2 at
    // byte 16, with a stride of 32. The divisor of 1 advances them once per instance, not per
    // corner.
    for (GLuint a = 1; a <= 2; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              offset((a - 1) * 4 * sizeof(float)));
        glVertexAttribDivisor(a, 1);
    }

    // Quads.
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    const GLsizei stride = sizeof(QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(QuadVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(QuadVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(QuadVertex, r)));
    glEnableVertexAttribArray(3);
    // Reads three floats starting at halfW, so the half size and the corner radius must stay
    // adjacent in QuadVertex.
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(QuadVertex, halfW)));
    glBindVertexArray(0);

    const std::uint8_t px[4] = {255, 255, 255, 255};
    // One white pixel, which flushQuads binds for quads that have no texture of their own.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter expects mipmaps; with this single level the texture would count
    // as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // GL keeps an error until it is read, so one left from before init would fail the set-up here
    // too; rebuild clears them first for that reason.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (why) *why = "OpenGL error " + std::to_string(e) + " while setting up";
        return false;
    }
    ready_ = true;
    return true;
}

// Interleaves position and normal, six floats or 24 bytes per vertex, so m needs a normal for
// every position.
void GlRenderer::buildShape(Shape& s, const MeshData& m) {
    std::vector<float> v;
    v.reserve(m.positions.size() * 6);
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        v.insert(v.end(), {m.positions[i].x, m.positions[i].y, m.positions[i].z});
        v.insert(v.end(), {m.normals[i].x, m.normals[i].y, m.normals[i].z});
    }
    glGenVertexArrays(1, &s.vao);
    glBindVertexArray(s.vao);
    glGenBuffers(1, &s.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), offset(3 * sizeof(float)));
    glGenBuffers(1, &s.ebo);
    // The vertex array remembers its element buffer, so this binding has to be made while s.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    s.indexCount = GLsizei(m.indices.size());

    glGenBuffers(1, &s.instances);
    glBindBuffer(GL_ARRAY_BUFFER, s.instances);
    instanceAttributes();
    // Unbound so that later element buffer bindings cannot alter this shape.
    glBindVertexArray(0);
}

// Acts on whichever vertex array and array buffer are bound, so callers bind both first. Locations
// start at 2 because the meshes use 0 for position and 1 for normal. The data is read straight
// from MeshInstance, so its field order is part of the contract with the shaders.
void GlRenderer::instanceAttributes() {
    const GLsizei stride = sizeof(MeshInstance);
    // model (4 columns), inverse (3 rows), colour, emission: 10 vec4s, then metallic.
    for (GLuint a = 0; a < 10; ++a) {
        glEnableVertexAttribArray(2 + a);
        glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, stride, offset(a * 4 * sizeof(float)));
        glVertexAttribDivisor(2 + a, 1);
    }
    glEnableVertexAttribArray(11);
    glVertexAttribPointer(11, 1, GL_FLOAT, GL_FALSE, stride, offset(offsetof(MeshInstance, metallic)));
    glVertexAttribDivisor(11, 1);
}

void GlRenderer::beginFrame(int width, int height, Color clear) {
    width_ = width;
    height_ = height;
    drawCalls_ = 0;
    // The clock of the text cache: text stamps each raster with this number, and endFrame drops
    // those whose stamp has grown too old.
    ++frame_;
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, 1);
    // The depth mask governs glClear as well; if a pass had left it off, the old depths would
    // survive into this frame.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// ---- read-back

bool GlRenderer::readPixels(std::vector<std::uint8_t>& rgba, int* width, int* height) {
    // The size is the one given to the last beginFrame. On failure the output arguments are left
    // untouched.
    if (width_ <= 0 || height_ <= 0) return false;
    std::vector<std::uint8_t> raw(std::size_t(width_) * std::size_t(height_) * 4);
    // Rows without padding, as the row arithmetic below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    std::size_t row = std::size_t(width_) * 4;
    // GL returns the bottom row first and pictures start at the top: with a height of 3, output
    // row 0 is copied from raw row 2.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&rgba[std::size_t(y) * row], &raw[std::size_t(height_ - 1 - y) * row], row);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
    *width = width_;
    *height = height_;
    return true;
}

// Reads the framebuffer as it stands, so it belongs after the drawing and before a buffer swap,
// which may leave the contents undefined.
bool GlRenderer::writePicture(const std::string& path, std::string* why) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, &w, &h)) {
        if (why) *why = "the frame could not be read back";
        return false;
    }
    return writePng(path, rgba, w, h, why);
}

}  // namespace eng::gl
