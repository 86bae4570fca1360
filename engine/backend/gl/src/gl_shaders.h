#pragma once
// The renderer's shaders, written for OpenGL 3.3 core, and the programs built from them.
#include <string>

#include "gl_api.h"

namespace eng::gl {

// Meshes: a vertex shader, and the main of a fragment shader that follows kShade.
extern const char* const kMeshVs;
extern const char* const kMeshFsMain;
// The light every lit program shares, with its point light count defined as RB_LIGHTS before it.
extern const char* const kShade;
// Spheres ray cast on a quad facing the eye.
extern const char* const kSphereVs;
extern const char* const kSphereFsMain;
// Thin rails and wires as ribbons.
extern const char* const kRibbonVs;
extern const char* const kRibbonFsMain;
// Lamp glows.
extern const char* const kGlowVs;
extern const char* const kGlowFs;
// Interface quads: one program per kind, chosen by RB_QUAD defined before kQuadFs.
extern const char* const kQuadVs;
extern const char* const kQuadFs;

// A linked program of the two shaders, or 0 with the compiler's or linker's words.
GLuint program(const char* vs, const char* fs, std::string* why);

}  // namespace eng::gl
