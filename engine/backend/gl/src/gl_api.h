#pragma once
// The OpenGL functions: OpenGL 3.3 core through libepoxy, or OpenGL ES 3.0 (WebGL 2) with RB_GLES.
#ifdef RB_GLES
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
