// The shaders' sources and the programs built from them. Written for OpenGL 3.3 core; the GLES build
// swaps the version line for the ES one.
#include "gl_shaders.h"

#include <string_view>

namespace eng::gl {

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
#define RB_MATERIAL_OUT                                                                                 \
    "flat out vec4 vDiffuse;   // rgb: the colour times its share that is not metal; a: highlight "     \
    "sharpness\n"                                                                                       \
    "flat out vec3 vSpecular;  // the highlight's colour times its level\n"                             \
    "flat out vec3 vEmit;\n"                                                                            \
    "void passMaterial() {\n"                                                                           \
    "    float smoothness = clamp(iEmission.a, 0.0, 1.0);\n"                                            \
    "    float shininess = exp2(3.0 + 7.0 * smoothness);\n"                                             \
    "    vDiffuse = vec4(iColor.rgb * (1.0 - 0.6 * iMetallic), shininess * 1.442695);\n"                \
    "    vSpecular = mix(vec3(0.35), iColor.rgb, iMetallic) * smoothness * (shininess + 8.0) / 64.0;\n" \
    "    vEmit = iEmission.rgb;\n"                                                                      \
    "}\n"

const char* const kMeshVs =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPos;\n"
    "layout(location = 1) in vec3 aNormal;\n" RB_INSTANCE_INPUTS RB_MATERIAL_OUT R"(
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
// loop to a uniform count costs a software renderer dearly per pixel even when the count is 0. Highlights
// take the Gaussian form of the Blinn-Phong lobe (exp2 of k (cos - 1) instead of pow(cos, shininess)): the
// same shape near the peak for one exp2 instead of a log2 and an exp2.
const char* const kShade = R"(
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

const char* const kMeshFsMain = R"(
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
const char* const kSphereVs =
    "#version 330 core\n"
    "layout(location = 0) in vec2 aCorner;\n" RB_INSTANCE_INPUTS RB_MATERIAL_OUT R"(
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
const char* const kRibbonVs =
    "#version 330 core\n"
    "layout(location = 0) in vec2 aCorner;\n" RB_INSTANCE_INPUTS RB_MATERIAL_OUT R"(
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

const char* const kRibbonFsMain = R"(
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

const char* const kSphereFsMain = R"(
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

const char* const kGlowVs = R"(#version 330 core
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

const char* const kGlowFs = R"(#version 330 core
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
const char* const kQuadVs = R"(#version 330 core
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

const char* const kQuadFs = R"(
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

namespace {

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

}  // namespace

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

}  // namespace eng::gl
