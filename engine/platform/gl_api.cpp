#include "engine/platform/gl_api.h"

namespace engine::gl {

#define QUELLAR_GL_DEFINE(type, name) type name = nullptr;
QUELLAR_GL_FUNCTIONS(QUELLAR_GL_DEFINE)
#undef QUELLAR_GL_DEFINE

namespace {
bool g_Loaded = false;
}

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
  g_Loaded = true;
  return true;
}

bool Loaded() { return g_Loaded; }

}  // namespace engine::gl
