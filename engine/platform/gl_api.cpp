/*
 * Holds the OpenGL function pointers and fills them from a caller-supplied lookup, then notes
 * whether the context is desktop GL or ES.
 */
#include "engine/platform/gl_api.h"

#include <cstring>

namespace engine::gl {

#define QUELLAR_GL_DEFINE(type, name) type name = nullptr;
QUELLAR_GL_FUNCTIONS(QUELLAR_GL_DEFINE)
#undef QUELLAR_GL_DEFINE

namespace {
bool g_Loaded = false;
bool g_Es = false;
}

// Stops at the first missing name, leaving earlier pointers set and Loaded() false.
bool Load(void* (*getProc)(const char*), const char** missing) {
  g_Loaded = false;
#define QUELLAR_GL_LOAD(type, name)                                   \
  name = reinterpret_cast<type>(getProc("gl" #name));                 \
  if (!name) {                                                        \
    if (missing) *missing = "gl" #name;                               \
    return false;                                                     \
  }
  QUELLAR_GL_FUNCTIONS(QUELLAR_GL_LOAD)
#undef QUELLAR_GL_LOAD
  const char* version = reinterpret_cast<const char*>(GetString(GL_VERSION));
  // Needs a current context: without a version string the result is desktop GL.
  g_Es = version && std::strncmp(version, "OpenGL ES", 9) == 0;
  g_Loaded = true;
  return true;
}

bool Loaded() { return g_Loaded; }
bool IsEs() { return g_Es; }
const char* ShaderHeader() { return g_Es ? "#version 300 es\n" : "#version 330 core\n"; }

}  // namespace engine::gl
