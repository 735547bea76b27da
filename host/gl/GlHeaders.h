// OpenGL declarations for the GL back-end: core entry points are linked
// directly (the dispatch library exports them), no loader.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
