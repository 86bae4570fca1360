// The GL renderer. Sections: shaders - set-up - the scene (shapes, glows, labels) - the interface
// (quads, text and picture caches) - read-back.
#include "gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "eng/log.h"
#include "eng/resources.h"
#include "meshes.h"
#include "png.h"

namespace eng::sdl {

// ---- shaders ----
namespace {

// Instance attributes shared by meshes and ray-cast spheres: model (2-5), inverse rows (6-8),
// colour (9), emission with smoothness (10), metallic (11).
#define RB_INSTANCE_INPUTS                       \
    "layout(location = 2) in vec4 iM0;\n"        \
    "layout(location = 3) in vec4 iM1;\n"        \
    "layout(location = 4) in vec4 iM2;\n"        \
    "layout(location = 5) in vec4 iM3;\n"        \
    "layout(location = 6) in vec4 iInv0;\n"      \
    "layout(location = 7) in vec4 iInv1;\n"      \
    "layout(location = 8) in vec4 iInv2;\n"      \
    "layout(location = 9) in vec4 iColor;\n"     \
    "layout(location = 10) in vec4 iEmission;\n" \
    "layout(location = 11) in float iMetallic;\n"

// What the light needs of an instance's material, worked out once per vertex rather than per pixel
// (a software renderer pays for every pixel's instructions).
#define RB_MATERIAL_OUT                                                                                          \
    "flat out vec4 vDiffuse;   // rgb: the colour times its share that is not metal; a: highlight sharpness\n"   \
    "flat out vec3 vSpecular;  // the highlight's colour times its level\n"                                      \
    "flat out vec3 vEmit;\n"                                                                                     \
    "void passMaterial() {\n"                                                                                    \
    "    float smoothness = clamp(iEmission.a, 0.0, 1.0);\n"                                                     \
    "    float shininess = exp2(3.0 + 7.0 * smoothness);\n"                                                      \
    "    vDiffuse = vec4(iColor.rgb * (1.0 - 0.6 * iMetallic), shininess * 1.442695);\n"                         \
    "    vSpecular = mix(vec3(0.35), iColor.rgb, iMetallic) * smoothness * (shininess + 8.0) / 64.0;\n"          \
    "    vEmit = iEmission.rgb;\n"                                                                               \
    "}\n"

const char* kMeshVs = "#version 330 core\n"
    "layout(location = 0) in vec3 aPos;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    RB_INSTANCE_INPUTS RB_MATERIAL_OUT R"(
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vWorld = w.xyz;
    // The inverse's rows, taken as columns, are the normal matrix.
    vNormal = mat3(iInv0.xyz, iInv1.xyz, iInv2.xyz) * aNormal;
    passMaterial();
    gl_Position = uViewProj * w;
}
)";

// Light: a sun, sky and ground ambient, up to eight point lights, a rim. The number of point lights is
// built into each program (RB_LIGHTS): a loop of fixed length unrolls into fixed uniform reads, where a
// loop to a uniform count costs a software renderer dearly per pixel even when the count is 0. Highlights take the Gaussian
// form of the Blinn-Phong lobe (exp2 of k (cos - 1) instead of pow(cos, shininess)): the same shape
// near the peak for one exp2 instead of a log2 and an exp2.
const char* kShade = R"(
flat in vec4 vDiffuse;
flat in vec3 vSpecular;
flat in vec3 vEmit;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec4 uLightPos[8];
uniform vec3 uLightColor[8];
float highlight(vec3 n, vec3 h) {
    return exp2(vDiffuse.a * (max(dot(n, normalize(h)), 0.0) - 1.0));
}
vec3 shade(vec3 world, vec3 n) {
    vec3 v = normalize(uEye - world);
    vec3 diffuse = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float nl = max(dot(n, uSunDir), 0.0);
    diffuse += uSun * nl;
    vec3 specular = uSun * highlight(n, uSunDir + v) * nl;
    for (int i = 0; i < RB_LIGHTS; ++i) {
        vec3 d = uLightPos[i].xyz - world;
        float dist = length(d);
        float att = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
        att *= att;
        vec3 l = d / max(dist, 1e-4);
        float li = max(dot(n, l), 0.0) * att;
        diffuse += uLightColor[i] * li;
        specular += uLightColor[i] * highlight(n, l + v) * li;
    }
    // A faint rim keeps dark balls readable against a dark background.
    float edge = 1.0 - max(dot(n, v), 0.0);
    float rim = edge * edge * sqrt(edge) * 0.4;
    return vDiffuse.rgb * diffuse + vSpecular * specular + vEmit + rim * uSky;
}
)";

const char* kMeshFsMain = R"(
in vec3 vWorld;
in vec3 vNormal;
out vec4 frag;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    frag = vec4(shade(vWorld, n), 1.0);
}
)";

// Spheres (balls, lamps, rail joints, and squashed ones such as plates) are ray cast on a quad facing
// the eye: four vertices each however close the camera comes, and round at every size.
const char* kSphereVs = "#version 330 core\n"
    "layout(location = 0) in vec2 aCorner;\n"
    RB_INSTANCE_INPUTS RB_MATERIAL_OUT R"(
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uCamUp;
uniform vec3 uCamRight;
out vec3 vWorld;
flat out vec4 vInv0;
flat out vec4 vInv1;
flat out vec4 vInv2;
void main() {
    vec3 c = iM3.xyz;
    float r = 0.5 * max(length(iM0.xyz), max(length(iM1.xyz), length(iM2.xyz)));
    vec3 toEye = uEye - c;
    float d = max(length(toEye), 1e-6);
    vec3 f = toEye / d;
    vec3 right = cross(uCamUp, f);
    right = dot(right, right) < 1e-8 ? uCamRight : normalize(right);
    vec3 up = cross(f, right);
    // The quad through the centre that holds the sphere's whole outline seen from the eye.
    float k = d > r * 1.01 ? d / sqrt(d * d - r * r) : 100.0;
    vec3 p = c + (right * aCorner.x + up * aCorner.y) * (r * k * 1.02);
    vWorld = p;
    vInv0 = iInv0;
    vInv1 = iInv1;
    vInv2 = iInv2;
    passMaterial();
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Thin rails and wires: a ribbon along the leg facing the eye, shaded as the round tube it stands for.
// Two triangles a leg instead of a dozen long slivers.
const char* kRibbonVs = "#version 330 core\n"
    "layout(location = 0) in vec2 aCorner;\n"
    RB_INSTANCE_INPUTS RB_MATERIAL_OUT R"(
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uCamRight;
out vec3 vWorld;
out float vAcross;
flat out vec3 vSide;
flat out vec3 vFront;
void main() {
    vec3 c = iM3.xyz;
    vec3 axis = iM1.xyz;  // the leg's length along its local y
    float r = 0.5 * length(iM0.xyz);
    vec3 dir = normalize(axis);
    vec3 side = cross(dir, uEye - c);
    side = dot(side, side) < 1e-10 ? uCamRight : normalize(side);
    vec3 p = c + axis * aCorner.x + side * (r * aCorner.y);
    vWorld = p;
    vAcross = aCorner.y;
    vSide = side;
    vFront = normalize(cross(side, dir));
    if (dot(vFront, uEye - c) < 0.0) vFront = -vFront;
    passMaterial();
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kRibbonFsMain = R"(
in vec3 vWorld;
in float vAcross;
flat in vec3 vSide;
flat in vec3 vFront;
out vec4 frag;
void main() {
    float s = clamp(vAcross, -1.0, 1.0);
    vec3 n = normalize(vSide * s + vFront * sqrt(1.0 - s * s));
    frag = vec4(shade(vWorld, n), 1.0);
}
)";

const char* kSphereFsMain = R"(
uniform mat4 uViewProj;
in vec3 vWorld;
flat in vec4 vInv0;
flat in vec4 vInv1;
flat in vec4 vInv2;
out vec4 frag;
void main() {
    vec3 rd = normalize(vWorld - uEye);
    // The ray in the sphere's own space, where it is the sphere of radius 0.5 at the origin.
    vec3 lo = vec3(dot(vInv0.xyz, uEye) + vInv0.w, dot(vInv1.xyz, uEye) + vInv1.w, dot(vInv2.xyz, uEye) + vInv2.w);
    vec3 ld = vec3(dot(vInv0.xyz, rd), dot(vInv1.xyz, rd), dot(vInv2.xyz, rd));
    float a = dot(ld, ld);
    if (a < 1e-12) discard;
    // Solve from the ray's point nearest the centre: from the eye, b * b and a * c are large and
    // nearly equal for a squashed sphere, and their difference drowns in float rounding (speckles).
    float t0 = -dot(lo, ld) / a;
    vec3 lm = lo + ld * t0;
    float disc = -a * (dot(lm, lm) - 0.25);
    if (disc < 0.0) discard;
    float t = t0 - sqrt(disc) / a;
    if (t < 0.0) discard;
    vec3 hit = uEye + rd * t;
    vec3 lp = lo + ld * t;
    vec3 n = normalize(lp.x * vInv0.xyz + lp.y * vInv1.xyz + lp.z * vInv2.xyz);
    vec4 clip = uViewProj * vec4(hit, 1.0);
    gl_FragDepth = clip.z / clip.w * 0.5 + 0.5;
    frag = vec4(shade(hit, n), 1.0);
}
)";

const char* kGlowVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
flat out vec4 vColor;
void main() {
    vec3 p = iCenterSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iCenterSize.w;
    vCorner = aCorner;
    vColor = iColor;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kGlowFs = R"(#version 330 core
in vec2 vCorner;
flat in vec4 vColor;
out vec4 frag;
void main() {
    // exp(-3.5 r^2) (1 - r)^1.5, spelt so that a software renderer pays one exp2 and two square roots
    // a pixel rather than the logarithm and exponential of a pow.
    float r2 = dot(vCorner, vCorner);
    float k = clamp(1.0 - sqrt(r2), 0.0, 1.0);
    float a = exp2(r2 * -5.0494159) * k * sqrt(k);
    frag = vec4(vColor.rgb * a * vColor.a, 0.0);
}
)";

// Kinds of interface quad, each a program of its own (RB_QUAD): a branch on the kind per pixel costs
// a software renderer every kind's instructions on every pixel. 0 fill, 1 picture (premultiplied)
// times tint, 2 coverage of the picture in the tint, 3 rounded fill (uv holds the offset from the
// centre in pixels). The colour is the same at all four corners, hence flat.
const char* kQuadVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aShape;
uniform mat4 uMatrix;
out vec2 vUv;
flat out vec4 vTint;
flat out vec3 vShape;
void main() {
    vUv = aUv;
    vTint = vec4(aColor.rgb * aColor.a, aColor.a);
    vShape = aShape;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

const char* kQuadFs = R"(
in vec2 vUv;
flat in vec4 vTint;
flat in vec3 vShape;
uniform sampler2D uTex;
out vec4 frag;
void main() {
#if RB_QUAD == 1
    frag = texture(uTex, vUv) * vTint;
#elif RB_QUAD == 2
    frag = vTint * texture(uTex, vUv).a;
#elif RB_QUAD == 3
    vec2 q = abs(vUv) - vShape.xy + vShape.z;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    frag = vTint * clamp(0.5 - d, 0.0, 1.0);
#else
    frag = vTint;
#endif
}
)";

// Shaders and programs report success the same way, each through its own pair of calls.
template <class GetStatus, class GetLog>
bool succeeded(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog, const char* what,
               std::string* why) {
    GLint ok = 0;
    getStatus(object, status, &ok);
    if (ok) return true;
    char log[1024] = {};
    getLog(object, sizeof log, nullptr, log);
    if (why) *why = std::string(what) + log;
    return false;
}

GLuint compile(GLenum type, const char* src, std::string* why) {
    GLuint s = glCreateShader(type);
#ifdef RB_GLES
    // The shaders are written for 3.3 core, which ES 3.0 reads alike once told its version and a
    // default precision.
    constexpr std::string_view kCore = "#version 330 core\n";
    std::string es = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    std::string_view text(src);
    es += text.substr(text.rfind(kCore, 0) == 0 ? kCore.size() : 0);
    src = es.c_str();
#endif
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    if (!succeeded(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "shader: ", why)) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint program(const char* vs, const char* fs, std::string* why) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, why);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, why);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    if (!succeeded(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "shader link: ", why)) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void* offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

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
    glBindBuffer(GL_ARRAY_BUFFER, instances);
}

}  // namespace

// ---- set-up ----

GLint GlRenderer::uniform(GLuint program, const char* name) {
    // Asking GL by name costs a string search per call, a dozen calls a draw; the names are literals.
    auto [it, fresh] = uniforms_.try_emplace({program, name}, -1);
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
    for (auto& [k, t] : texts_) drop(t);
    for (auto& page : pages_) glDeleteTextures(1, &page.id);
    for (auto& [k, t] : sprites_) glDeleteTextures(1, &t.id);
    for (const LitPrograms* lit : {&meshProgram_, &sphereProgram_, &ribbonProgram_})
        for (GLuint p : *lit) glDeleteProgram(p);
    glDeleteProgram(glowProgram_);
    for (GLuint p : quadProgram_) glDeleteProgram(p);
}

bool GlRenderer::init(std::string* why) {
    for (std::size_t v = 0; v < kLightVariants.size(); ++v) {
        std::string head = "#version 330 core\n#define RB_LIGHTS " + std::to_string(kLightVariants[v]) + "\n" + kShade;
        ribbonProgram_[v] = program(kRibbonVs, (head + kRibbonFsMain).c_str(), why);
        meshProgram_[v] = program(kMeshVs, (head + kMeshFsMain).c_str(), why);
        sphereProgram_[v] = program(kSphereVs, (head + kSphereFsMain).c_str(), why);
        if (!meshProgram_[v] || !sphereProgram_[v] || !ribbonProgram_[v]) return false;
    }
    glowProgram_ = program(kGlowVs, kGlowFs, why);
    if (!glowProgram_) return false;
    for (std::size_t k = 0; k < quadProgram_.size(); ++k) {
        std::size_t shader = QuadKind(k) == QuadKind::Solid ? std::size_t(QuadKind::Fill) : k;
        std::string fs = "#version 330 core\n#define RB_QUAD " + std::to_string(shader) + "\n" + kQuadFs;
        quadProgram_[k] = program(kQuadVs, fs.c_str(), why);
        if (!quadProgram_[k]) return false;
    }

    buildShape(shapes_[std::size_t(eng::sdl::Shape::Sphere)], makeSphere(32, 16));
    buildShape(shapes_[std::size_t(eng::sdl::Shape::Cube)], makeCube());
    buildShape(shapes_[std::size_t(eng::sdl::Shape::Cylinder)], makeCylinder(20));
    buildShape(shapes_[std::size_t(eng::sdl::Shape::Plane)], makePlane());
    buildShape(shapes_[std::size_t(eng::sdl::Shape::Disc)], makeCylinder(40));
    buildShape(coarse_[std::size_t(eng::sdl::Shape::Cylinder)], makeCylinder(kCoarseSides));
    buildShape(coarse_[std::size_t(eng::sdl::Shape::Disc)], makeCylinder(kCoarseSides));
    buildShape(shapes_[std::size_t(eng::sdl::Shape::Leg)], makeCylinder(16, false));

    // Ray-cast spheres: a quad of corners -1..1 with the instance attributes of the meshes.
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    cornerArray(sphereVao_, sphereCorners_, sphereInstances_, quad, sizeof quad);
    instanceAttributes();

    // Ribbons: x along the leg (-0.5..0.5), y across it (-1..1).
    const float ribbon[] = {-0.5f, -1, 0.5f, -1, -0.5f, 1, 0.5f, 1};
    cornerArray(ribbonVao_, ribbonCorners_, ribbonInstances_, ribbon, sizeof ribbon);
    instanceAttributes();

    // Glows: a quad of corners -1..1, instanced.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    cornerArray(glowVao_, glowCorners_, glowInstances_, corners, sizeof corners);
    for (GLuint a = 1; a <= 2; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), offset((a - 1) * 4 * sizeof(float)));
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
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(QuadVertex, halfW)));
    glBindVertexArray(0);

    const std::uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (why) *why = "OpenGL error " + std::to_string(e) + " while setting up";
        return false;
    }
    ready_ = true;
    return true;
}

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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(std::uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    s.indexCount = GLsizei(m.indices.size());

    glGenBuffers(1, &s.instances);
    glBindBuffer(GL_ARRAY_BUFFER, s.instances);
    instanceAttributes();
    glBindVertexArray(0);
}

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
    ++frame_;
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// ---- the scene ----

namespace {

// The six planes of the view (inward normals), to leave out what lies wholly outside it.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        Mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (Vec4& p : planes) p /= glm::length(Vec3(p));
    }
    bool outside(const Vec3& c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return true;
        return false;
    }
};

// The centre and a radius holding the unit shape under this instance's model.
float boundingRadius(const MeshInstance& in) {
    return 0.5f * (glm::length(Vec3(in.model[0])) + glm::length(Vec3(in.model[1])) + glm::length(Vec3(in.model[2])));
}

}  // namespace

void GlRenderer::setLighting(const LitPrograms& variants, const SceneDraw& scene, const CameraView& camera) {
    // The program with the fewest lights that holds them all; the lights it has beyond those are black.
    int n = std::min<int>(kMaxLights, int(scene.lights.size()));
    std::size_t v = 0;
    while (kLightVariants[v] < n) ++v;
    GLuint prog = variants[v];
    glUseProgram(prog);
    glUniformMatrix4fv(uniform(prog, "uViewProj"), 1, GL_FALSE, &camera.viewProj[0][0]);
    glUniform3fv(uniform(prog, "uEye"), 1, &camera.eye[0]);
    glUniform3fv(uniform(prog, "uCamUp"), 1, &camera.up[0]);
    glUniform3fv(uniform(prog, "uCamRight"), 1, &camera.right[0]);
    Vec3 sun = glm::normalize(Vec3(-0.35f, 1.0f, -0.55f));
    glUniform3fv(uniform(prog, "uSunDir"), 1, &sun[0]);
    glUniform3f(uniform(prog, "uSun"), 0.72f, 0.70f, 0.66f);
    glUniform3f(uniform(prog, "uSky"), 0.42f, 0.45f, 0.52f);
    glUniform3f(uniform(prog, "uGround"), 0.20f, 0.19f, 0.19f);

    // The brightest lights near the view light the machine; every light still glows.
    std::vector<const LightItem*> lights;
    for (auto& l : scene.lights) lights.push_back(&l);
    auto weight = [&](const LightItem* l) {
        float d = glm::length(l->position - camera.target);
        return (l->color.r + l->color.g + l->color.b) / (1 + d * d * 0.01f);
    };
    std::stable_sort(lights.begin(), lights.end(), [&](auto* x, auto* y) { return weight(x) > weight(y); });
    Vec4 pos[kMaxLights];
    Vec3 col[kMaxLights];
    for (int i = 0; i < kMaxLights; ++i) {
        pos[i] = i < n ? Vec4(lights[std::size_t(i)]->position, lights[std::size_t(i)]->range) : Vec4(0, 0, 0, 1);
        col[i] = i < n ? lights[std::size_t(i)]->color : Vec3(0);
    }
    if (int slots = kLightVariants[v]; slots > 0) {
        glUniform4fv(uniform(prog, "uLightPos"), slots, &pos[0][0]);
        glUniform3fv(uniform(prog, "uLightColor"), slots, &col[0][0]);
    }
}

void GlRenderer::drawScene(const SceneDraw& scene, const CameraView& camera) {
    if (!ready_) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Our shapes wind counter-clockwise about their outward normals; seen through the left-handed
    // camera that is clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    Frustum view(camera.viewProj);
    // Vertices and long thin triangles are what a software renderer pays for most.
    float pixelsPerUnit = float(height_) / (2 * std::tan(glm::radians(camera.fovY) * 0.5f));
    auto pixels = [&](const MeshInstance& in, float radius) {
        float depth = glm::dot(Vec3(in.model[3]) - camera.eye, camera.forward);
        return depth > 1e-3f ? radius * pixelsPerUnit / depth : 1e9f;
    };
    using S = eng::sdl::Shape;

    setLighting(meshProgram_, scene, camera);
    thin_.clear();
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        if (i == std::size_t(S::Sphere) || i == std::size_t(S::Joint)) continue;
        // Planes are seen from both sides (the NOT box's turning plane).
        if (i == std::size_t(S::Plane))
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        visible_.clear();
        small_.clear();
        for (const MeshInstance& in : scene.shapes[i]) {
            if (view.outside(Vec3(in.model[3]), boundingRadius(in))) continue;
            if (i == std::size_t(S::Leg) && pixels(in, 0.5f * glm::length(Vec3(in.model[0]))) < 6) {
                thin_.push_back(in);
                continue;
            }
            // Round shapes small on screen take the ring of fewer sides: every triangle costs, and
            // under the coarse ring's limit its outline is within half a pixel of the circle.
            float round = 0.5f * std::max(glm::length(Vec3(in.model[0])), glm::length(Vec3(in.model[2])));
            bool small = coarse_[i].indexCount > 0 && pixels(in, round) < kCoarseBelowPixels[i];
            (small ? small_ : visible_).push_back(in);
        }
        drawInstances(shapes_[i], visible_.data(), visible_.size());
        drawInstances(coarse_[i], small_.data(), small_.size());
    }
    glDisable(GL_CULL_FACE);
    drawQuads(ribbonProgram_, ribbonVao_, ribbonInstances_, thin_, scene, camera);

    // Spheres, ray cast; rail joints too small to see are left out.
    visible_.clear();
    for (S kind : {S::Sphere, S::Joint})
        for (const MeshInstance& in : scene.of(kind)) {
            float r = boundingRadius(in);
            if (view.outside(Vec3(in.model[3]), r)) continue;
            if (kind == S::Joint && pixels(in, r / 3) < 1.5f) continue;
            visible_.push_back(in);
        }
    drawQuads(sphereProgram_, sphereVao_, sphereInstances_, visible_, scene, camera);
    glDisable(GL_CULL_FACE);
    drawGlows(scene.lights, camera);
    drawLabels(scene.labels, camera);
}

void GlRenderer::drawQuads(const LitPrograms& prog, GLuint vao, GLuint buffer, const std::vector<MeshInstance>& instances,
                           const SceneDraw& scene, const CameraView& camera) {
    if (instances.empty()) return;
    setLighting(prog, scene, camera);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(MeshInstance)), instances.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(instances.size()));
    ++drawCalls_;
}

void GlRenderer::drawInstances(Shape& s, const MeshInstance* instances, std::size_t count) {
    if (count == 0) return;
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.instances);
    // Fresh storage each draw: a buffer the previous draw still reads is never waited for.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(MeshInstance)), instances, GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(count));
    ++drawCalls_;
}

void GlRenderer::drawGlows(const std::vector<LightItem>& lights, const CameraView& camera) {
    if (lights.empty()) return;
    std::vector<float> data;
    data.reserve(lights.size() * 8);
    for (const LightItem& l : lights) {
        float strength = std::clamp((l.color.r + l.color.g + l.color.b) / 3, 0.0f, 2.0f);
        if (strength <= 0.01f) continue;
        float size = std::clamp(l.range * 0.35f, 0.3f, 4.0f);
        data.insert(data.end(), {l.position.x, l.position.y, l.position.z, size});
        Vec3 c = l.color / std::max({l.color.r, l.color.g, l.color.b, 1e-4f});
        data.insert(data.end(), {c.r, c.g, c.b, std::min(1.0f, 0.8f * strength)});
    }
    if (data.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(glowProgram_);
    glUniformMatrix4fv(uniform(glowProgram_, "uViewProj"), 1, GL_FALSE, &camera.viewProj[0][0]);
    glUniform3fv(uniform(glowProgram_, "uRight"), 1, &camera.right[0]);
    glUniform3fv(uniform(glowProgram_, "uUp"), 1, &camera.up[0]);
    glBindVertexArray(glowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, glowInstances_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(data.size() / 8));
    ++drawCalls_;
    glDepthMask(GL_TRUE);
}

void GlRenderer::drawLabels(const std::vector<LabelItem>& labels, const CameraView& camera) {
    if (labels.empty()) return;
    constexpr int kPixels = 48, kOutline = 3;
    // A dark plate behind each caption keeps it readable over a light board as over the backdrop.
    constexpr Vec4 kPlate{0.08f, 0.10f, 0.13f, 0.8f};
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    int skip = fonts_.lineSkip(kPixels);
    float pixelsPerUnit = float(height_) / (2 * std::tan(glm::radians(camera.fovY) * 0.5f));
    struct Placed {
        const Texture* t;
        Vec3 c, r, u;
    };
    std::vector<Placed> placed;
    placed.reserve(labels.size());
    for (const LabelItem& l : labels) {
        const Texture* t = text(l.text, kPixels, 0, TextAlign::MiddleCenter, {1, 1, 1, 1}, kOutline);
        if (!t) continue;
        float h = l.height * float(t->height) / float(std::max(skip, 1));
        float w = h * float(t->width) / float(t->height);
        Vec3 towardEye = glm::normalize(camera.eye - l.center);
        Vec3 c = l.center + towardEye * (l.radius * 1.05f);
        placed.push_back({t, c, camera.right * (w * 0.5f), camera.up * (h * 0.5f)});
        // The plate, a little wider than the text, in pixels for its rounded corners.
        float depth = std::max(1e-3f, glm::dot(c - camera.eye, camera.forward));
        float px = pixelsPerUnit / depth;
        Vec3 pr = camera.right * (w * 0.5f + h * 0.2f), pu = camera.up * (h * 0.5f);
        const Vec3 plate[4] = {c - pr + pu, c + pr + pu, c + pr - pu, c - pr - pu};
        Vec2 half((w * 0.5f + h * 0.2f) * px, h * 0.5f * px);
        const Vec2 uv[4] = {-half, {half.x, -half.y}, half, {-half.x, half.y}};
        addQuad(plate, uv, kPlate, QuadKind::Rounded, 0, half, h * 0.3f * px);
    }
    // Every plate, then every caption: in depth, not screen order, so nothing is reordered.
    for (const Placed& p : placed) {
        const Vec3 corners[4] = {p.c - p.r + p.u, p.c + p.r + p.u, p.c + p.r - p.u, p.c - p.r - p.u};
        addQuad(corners, p.t->uv0, p.t->uv1, {1, 1, 1, 1}, QuadKind::Picture, p.t->id);
    }
    flushQuads(camera.viewProj, false);
    glDepthMask(GL_TRUE);
}

// ---- the interface ----

void GlRenderer::addQuad(const Vec3 c[4], const Vec2 uv[4], Vec4 color, QuadKind kind, GLuint texture, Vec2 half,
                         float corner) {
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order)
        quads_.push_back({c[k].x, c[k].y, c[k].z, uv[k].x, uv[k].y, color.r, color.g, color.b, color.a, half.x,
                          half.y, corner});
    QuadItem item{kind, texture, Vec2(c[0]), Vec2(c[0])};
    for (int k = 1; k < 4; ++k) {
        item.min = glm::min(item.min, Vec2(c[k]));
        item.max = glm::max(item.max, Vec2(c[k]));
    }
    quadItems_.push_back(item);
}

void GlRenderer::addQuad(const Vec3 c[4], Vec2 uv0, Vec2 uv1, Vec4 color, QuadKind kind, GLuint texture) {
    const Vec2 uv[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    addQuad(c, uv, color, kind, texture, {0, 0}, 0);
}

void GlRenderer::addFill(const Rect& piece, Vec2 centre, Vec4 color, QuadKind kind, Vec2 half, float corner) {
    // A rounded fill's uv is the offset from its whole rectangle's centre, so a piece of it shades
    // exactly as the whole would there.
    const Vec2 at[4] = {piece.min, {piece.max.x, piece.min.y}, piece.max, {piece.min.x, piece.max.y}};
    Vec3 c[4];
    Vec2 uv[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = Vec3(at[k], 0);
        uv[k] = at[k] - centre;
    }
    addQuad(c, uv, color, kind, 0, half, corner);
}

void GlRenderer::flushQuads(const Mat4& matrix, bool reorder) {
    if (quadItems_.empty()) return;
    const std::size_t n = quadItems_.size();
    auto sameBatch = [&](std::size_t a, std::size_t b) {
        return quadItems_[a].kind == quadItems_[b].kind && quadItems_[a].texture == quadItems_[b].texture;
    };
    // Interface quads drawn in their own order would change program at almost every one (a button's
    // face, then its label, then the next face). Only quads that overlap must keep their order, so each
    // goes one layer above the highest earlier quad it overlaps of another batch, and layers are drawn
    // in turn, each batch of a layer in one call.
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = i;
    // The layering compares every pair; past a few thousand quads that costs more than it saves.
    constexpr std::size_t kMostReordered = 2048;
    if (reorder && n <= kMostReordered) {
        layer_.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const QuadItem& a = quadItems_[i];
            for (std::size_t j = 0; j < i; ++j) {
                const QuadItem& b = quadItems_[j];
                bool overlap = a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
                if (overlap) layer_[i] = std::max(layer_[i], layer_[j] + (sameBatch(i, j) ? 0 : 1));
            }
        }
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            const QuadItem &x = quadItems_[a], &y = quadItems_[b];
            if (layer_[a] != layer_[b]) return layer_[a] < layer_[b];
            if (x.kind != y.kind) return x.kind < y.kind;
            return x.texture < y.texture;
        });
    }
    ordered_.clear();
    ordered_.reserve(quads_.size());
    for (std::size_t i : order_) ordered_.insert(ordered_.end(), quads_.begin() + 6 * i, quads_.begin() + 6 * i + 6);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    // Fresh storage each time, as for instances: no waiting on the draws before.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ordered_.size() * sizeof(QuadVertex)), ordered_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first + 1;
        while (end < n && sameBatch(order_[end], order_[first])) ++end;
        const QuadItem& q = quadItems_[order_[first]];
        // Blending leaves a wholly covered pixel as it draws it, at the cost of reading it first.
        if (q.kind == QuadKind::Solid)
            glDisable(GL_BLEND);
        else
            glEnable(GL_BLEND);
        GLuint prog = quadProgram_[std::size_t(q.kind)];
        glUseProgram(prog);
        glUniformMatrix4fv(uniform(prog, "uMatrix"), 1, GL_FALSE, &matrix[0][0]);
        glUniform1i(uniform(prog, "uTex"), 0);
        glBindTexture(GL_TEXTURE_2D, q.texture ? q.texture : white_);
        glDrawArrays(GL_TRIANGLES, GLint(6 * first), GLsizei(6 * (end - first)));
        ++drawCalls_;
        first = end;
    }
    glEnable(GL_BLEND);
    quads_.clear();
    quadItems_.clear();
}

void GlRenderer::drawUi(const std::vector<UiItem>& items, std::size_t first) {
    if (!ready_) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Pixels, origin top left.
    Mat4 ortho(1);
    ortho[0][0] = 2.0f / float(std::max(width_, 1));
    ortho[1][1] = -2.0f / float(std::max(height_, 1));
    ortho[3][0] = -1;
    ortho[3][1] = 1;
    // Each item as the quad it draws; then each drawn but for what the next one hides.
    uiQuads_.clear();
    for (std::size_t i = first; i < items.size(); ++i) {
        const UiItem& it = items[i];
        UiQuad q;
        q.r = it.rect;
        q.half = q.r.size() * 0.5f;
        q.color = it.color;
        q.corner = it.corner;
        if (it.kind == UiItem::Kind::Text) {
            const Texture* t = text(it.text, it.pixelSize, it.wrapWidth, it.align, it.ink, 0);
            if (!t) continue;
            q.tex = t->id;
            q.uv0 = t->uv0;
            q.uv1 = t->uv1;
            q.kind = it.shadow ? QuadKind::Coverage : QuadKind::Picture;
            // The raster is laid out unscaled; the widget's scale (a pulse) scales it about the rectangle.
            // Within a few percent of its raster's size, a label is drawn pixel for pixel: crisp.
            bool exact = std::fabs(it.scale - 1) < 0.03f;
            float scale = exact ? 1 : it.scale;
            Vec2 size = Vec2(float(t->width), float(t->height)) * scale;
            float kx = horizontalAlign(it.align), ky = verticalAlign(it.align);
            constexpr float kPad = 2;  // the raster's margin, see Fonts::render
            Vec2 pad(kPad * scale, kPad * scale);
            Vec2 room = q.r.size() + pad * 2.0f - size;
            Vec2 at = q.r.min - pad + Vec2(room.x * kx, room.y * ky);
            if (exact) at = glm::round(at);
            q.r = {at, at + size};
        } else if (it.kind == UiItem::Kind::Sprite) {
            const Texture* t = sprite(it.sprite);
            q.tex = t ? t->id : 0;
            q.kind = q.tex ? (it.shadow ? QuadKind::Coverage : QuadKind::Picture) : QuadKind::Fill;
        }
        if (q.kind == QuadKind::Fill && it.corner > 0) q.kind = QuadKind::Rounded;
        // Fills sample nothing: whatever texture they name, they batch with every other fill.
        if (q.kind == QuadKind::Fill || q.kind == QuadKind::Rounded) q.tex = 0;
        uiQuads_.push_back(q);
    }
    for (std::size_t i = 0; i < uiQuads_.size(); ++i) {
        const UiQuad& q = uiQuads_[i];
        const Vec3 corners[4] = {{q.r.min.x, q.r.min.y, 0}, {q.r.max.x, q.r.min.y, 0}, {q.r.max.x, q.r.max.y, 0},
                                 {q.r.min.x, q.r.max.y, 0}};
        if (q.kind != QuadKind::Fill && q.kind != QuadKind::Rounded) {
            addQuad(corners, q.uv0, q.uv1, q.color, q.kind, q.tex);
            continue;
        }
        // A button's shadow lies under its face: of the shadow only the rim beyond the face is drawn,
        // and of a face its opaque middle is a plain fill; the picture is the same, for fewer pixels
        // through the rounding's arithmetic.
        pieces_.assign(1, q.r);
        if (i + 1 < uiQuads_.size()) subtractAll(pieces_, opaqueCore(uiQuads_[i + 1]));
        Vec2 centre = q.r.center();
        OpaqueCore own = q.kind == QuadKind::Rounded ? opaqueCore(q) : OpaqueCore{};
        for (const Rect& p : pieces_) {
            for (const Rect& core : own) {
                Rect middle{glm::max(p.min, core.min), glm::min(p.max, core.max)};
                if (middle.min.x < middle.max.x && middle.min.y < middle.max.y)
                    addFill(middle, centre, q.color, QuadKind::Solid, q.half, q.corner);
            }
            rim_.assign(1, p);
            subtractAll(rim_, own);
            QuadKind kind = q.kind == QuadKind::Fill && q.color.a >= 1 ? QuadKind::Solid : q.kind;
            for (const Rect& r : rim_) addFill(r, centre, q.color, kind, q.half, q.corner);
        }
    }
    flushQuads(ortho, true);
}

void GlRenderer::subtract(const Rect& a, const Rect& b, std::vector<Rect>& out) {
    Rect cut{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    if (cut.min.x >= cut.max.x || cut.min.y >= cut.max.y) {
        out.push_back(a);
        return;
    }
    // Bands above and below the cut, then left and right of it.
    if (a.min.y < cut.min.y) out.push_back({a.min, {a.max.x, cut.min.y}});
    if (cut.max.y < a.max.y) out.push_back({{a.min.x, cut.max.y}, a.max});
    if (a.min.x < cut.min.x) out.push_back({{a.min.x, cut.min.y}, {cut.min.x, cut.max.y}});
    if (cut.max.x < a.max.x) out.push_back({{cut.max.x, cut.min.y}, {a.max.x, cut.max.y}});
}

void GlRenderer::subtractAll(std::vector<Rect>& pieces, const OpaqueCore& cuts) {
    for (const Rect& cut : cuts) {
        cut_.clear();
        for (const Rect& p : pieces) subtract(p, cut, cut_);
        pieces.swap(cut_);
    }
}

GlRenderer::OpaqueCore GlRenderer::opaqueCore(const UiQuad& q) {
    // Where a fill of full alpha covers every pixel centre wholly. A rounded one does so inside the
    // cross its straight sides make: half a pixel in from each side (the edge's smoothing; a hair
    // more, so rounding never leaves the last level short of full) and clear of the corners.
    OpaqueCore out;
    if ((q.kind != QuadKind::Fill && q.kind != QuadKind::Rounded) || q.color.a < 1) return out;
    if (q.kind == QuadKind::Fill) {
        out.add(q.r);
        return out;
    }
    float c = q.corner;
    constexpr float kEdge = 0.51f;
    if (c < kEdge || c > std::min(q.half.x, q.half.y)) return out;
    out.add({{q.r.min.x + c, q.r.min.y + kEdge}, {q.r.max.x - c, q.r.max.y - kEdge}});
    out.add({{q.r.min.x + kEdge, q.r.min.y + c}, {q.r.min.x + c, q.r.max.y - c}});
    out.add({{q.r.max.x - c, q.r.min.y + c}, {q.r.max.x - kEdge, q.r.max.y - c}});
    return out;
}

namespace {

// Premultiplied, so filtering never darkens the edges of glyphs.
std::vector<std::uint8_t> premultiplied(const Bitmap& bmp) {
    std::vector<std::uint8_t> pm(bmp.rgba.size());
    for (std::size_t i = 0; i + 3 < bmp.rgba.size(); i += 4) {
        unsigned a = bmp.rgba[i + 3];
        for (std::size_t k = 0; k < 3; ++k) pm[i + k] = std::uint8_t((bmp.rgba[i + k] * a + 127) / 255);
        pm[i + 3] = std::uint8_t(a);
    }
    return pm;
}

}  // namespace

GlRenderer::Texture GlRenderer::upload(const Bitmap& bmp) {
    Texture t;
    t.width = bmp.width;
    t.height = bmp.height;
    std::vector<std::uint8_t> pm = premultiplied(bmp);
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pm.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

GlRenderer::Texture GlRenderer::place(const Bitmap& bmp) {
    constexpr int kGap = 2;  // transparent pixels between neighbours, so filtering never bleeds
    int w = bmp.width + kGap, h = bmp.height + kGap;
    if (w > kAtlasSize || h > kAtlasSize) return upload(bmp);
    AtlasPage* page = nullptr;
    for (auto& p : pages_) {
        if (p.x + w > kAtlasSize) {  // the next shelf
            p.y += p.shelf;
            p.x = 0;
            p.shelf = 0;
        }
        if (p.y + h <= kAtlasSize) {
            page = &p;
            break;
        }
    }
    if (!page && int(pages_.size()) < kAtlasPages) {
        AtlasPage p;
        std::vector<std::uint8_t> clear(std::size_t(kAtlasSize) * kAtlasSize * 4, 0);
        glGenTextures(1, &p.id);
        glBindTexture(GL_TEXTURE_2D, p.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        pages_.push_back(p);
        page = &pages_.back();
    }
    if (!page) {
        // Full: this one gets a texture of its own, and the pages start afresh after this frame.
        atlasFull_ = true;
        return upload(bmp);
    }
    std::vector<std::uint8_t> pm = premultiplied(bmp);
    glBindTexture(GL_TEXTURE_2D, page->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, page->x, page->y, bmp.width, bmp.height, GL_RGBA, GL_UNSIGNED_BYTE, pm.data());
    Texture t;
    t.id = page->id;
    t.own = false;
    t.width = bmp.width;
    t.height = bmp.height;
    t.uv0 = Vec2(float(page->x), float(page->y)) / float(kAtlasSize);
    t.uv1 = Vec2(float(page->x + bmp.width), float(page->y + bmp.height)) / float(kAtlasSize);
    page->x += w;
    page->shelf = std::max(page->shelf, h);
    return t;
}

void GlRenderer::drop(Texture& t) {
    if (t.own && t.id) glDeleteTextures(1, &t.id);
    t.id = 0;
}

const GlRenderer::Texture* GlRenderer::text(const std::string& s, int pixelSize, float wrapWidth, TextAlign align,
                                            Vec4 ink, int outline) {
    if (!fonts_.usable()) return nullptr;
    auto q = [](float v) { return std::to_string(int(std::lround(v * 255))); };
    std::string key = s + '\x1f' + std::to_string(pixelSize) + ',' + std::to_string(int(std::lround(wrapWidth))) +
                      ',' + std::to_string(int(align)) + ',' + q(ink.r) + ',' + q(ink.g) + ',' + q(ink.b) + ',' +
                      std::to_string(outline);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        Bitmap bmp = fonts_.render(parseMarkup(s), {ink.r, ink.g, ink.b, 1}, pixelSize, wrapWidth, align, outline,
                                   {0.05f, 0.06f, 0.08f, 1});
        Texture t;
        if (bmp.width > 0 && bmp.height > 0) t = place(bmp);
        it = texts_.emplace(std::move(key), t).first;
    }
    it->second.lastUsed = frame_;
    return it->second.id ? &it->second : nullptr;
}

const GlRenderer::Texture* GlRenderer::sprite(const std::string& name) {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) {
        Texture t;
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        std::string path = Resources::root() + "/" + name + (name.size() > 4 && name.ends_with(".png") ? "" : ".png");
        if (readPng(path, rgba, &w, &h)) {
            Bitmap bmp{w, h, std::move(rgba)};
            t = upload(bmp);
        } else {
            Log::warning("Picture '" + name + "' not found or unreadable (" + path + "); drawn as a plain colour");
        }
        it = sprites_.emplace(name, t).first;
    }
    return it->second.id ? &it->second : nullptr;
}

void GlRenderer::endFrame() {
    // Texts not drawn for ten seconds or so go; a label that changes every frame (a counter) does not
    // pile up rasters. Full atlas pages start again empty, refilled by the next frame's texts.
    constexpr std::uint64_t kKeepFrames = 600;
    constexpr std::size_t kMaxTexts = 512;
    for (auto it = texts_.begin(); it != texts_.end();) {
        bool old = frame_ - it->second.lastUsed > kKeepFrames ||
                   (texts_.size() > kMaxTexts && it->second.lastUsed < frame_) || (atlasFull_ && !it->second.own);
        if (old) {
            drop(it->second);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    if (atlasFull_) {
        for (auto& p : pages_) p.x = p.y = p.shelf = 0;
        atlasFull_ = false;
    }
}

// ---- read-back ----

bool GlRenderer::readPixels(std::vector<std::uint8_t>& rgba, int* width, int* height) {
    if (width_ <= 0 || height_ <= 0) return false;
    std::vector<std::uint8_t> raw(std::size_t(width_) * std::size_t(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    std::size_t row = std::size_t(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::memcpy(&rgba[std::size_t(y) * row], &raw[std::size_t(height_ - 1 - y) * row], row);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
    *width = width_;
    *height = height_;
    return true;
}

bool GlRenderer::writePicture(const std::string& path, std::string* why) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, &w, &h)) {
        if (why) *why = "the frame could not be read back";
        return false;
    }
    return writePng(path, rgba, w, h, why);
}

}  // namespace eng::sdl
