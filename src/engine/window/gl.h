#pragma once
// OpenGL 3.3 core entry points. Mesa's libGL exports them, so we declare the
// prototypes and link it directly instead of carrying a loader.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
