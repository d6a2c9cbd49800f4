/*
 * Turns one list of OpenGL functions into namespace-level function pointers that are called like
 * ordinary functions, as in gl::Clear. The list macro is expanded with a different helper each
 * time: here to declare the pointers, and in the source file to define them as null and to load
 * them. Load must succeed, with a GL context current, before the renderer calls through a pointer;
 * ShaderHeader and IsEs then answer for that context. The pointers and the two state flags are
 * shared by the whole process and carry no lock.
 */
#pragma once
// The OpenGL entry points the renderer uses, loaded at run time through the window library, so no
// GL library is linked for symbols. Only calls that OpenGL ES 3.0 also has are listed.
#include <GL/glcorearb.h>

// Each entry pairs a pointer type from glcorearb.h with the function's name without its gl prefix;
// X(PFNGLCLEARPROC, Clear) becomes a variable named Clear, loaded as "glClear". Adding a function
// takes one line here, but it also makes Load fail on a driver that lacks it. GetString has to
// stay in the list, because Load calls it to read the version. The order decides which missing
// function is reported first. Every line but the last ends in a backslash, and a // comment inside
// would swallow the entries after it, since lines are joined before comments are removed.
#define QUELLAR_GL_FUNCTIONS(X)                                                   \
  X(PFNGLGETSTRINGPROC, GetString)                                                \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                            \
  X(PFNGLGETERRORPROC, GetError)                                                  \
  X(PFNGLVIEWPORTPROC, Viewport)                                                  \
  X(PFNGLSCISSORPROC, Scissor)                                                    \
  X(PFNGLENABLEPROC, Enable)                                                      \
  X(PFNGLDISABLEPROC, Disable)                                                    \
  X(PFNGLCLEARPROC, Clear)                                                        \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                              \
  X(PFNGLCLEARDEPTHFPROC, ClearDepthf)                                            \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                                                \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                                \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                \
  X(PFNGLCULLFACEPROC, CullFace)                                                  \
  X(PFNGLFRONTFACEPROC, FrontFace)                                                \
  X(PFNGLCOLORMASKPROC, ColorMask)                                                \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                        \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                              \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                        \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                              \
  X(PFNGLBUFFERDATAPROC, BufferData)                                              \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                        \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                    \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                              \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                    \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                    \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                  \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                            \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                      \
  X(PFNGLCREATESHADERPROC, CreateShader)                                          \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                          \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                        \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                            \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                  \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                          \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                        \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                          \
  X(PFNGLDETACHSHADERPROC, DetachShader)                                          \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                              \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                            \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                          \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                        \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                              \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                              \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                                \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                                \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                                \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                                \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                                \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                              \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                  \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                            \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                      \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                            \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                        \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                              \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                        \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                            \
  X(PFNGLGENSAMPLERSPROC, GenSamplers)                                            \
  X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                      \
  X(PFNGLBINDSAMPLERPROC, BindSampler)                                            \
  X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                                \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                      \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                                          \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                              \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                              \
  X(PFNGLFINISHPROC, Finish)                                                      \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                    \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                              \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                    \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                          \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                      \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                  \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                            \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                  \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                            \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                    \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

namespace engine::gl {

// The extern makes this a declaration only, so the header can go into many source files while
// gl_api.cpp holds the single definition of each pointer. Without it, each including file would
// define its own copy and the link would fail on duplicate symbols.
#define QUELLAR_GL_DECLARE(type, name) extern type name;
QUELLAR_GL_FUNCTIONS(QUELLAR_GL_DECLARE)
#undef QUELLAR_GL_DECLARE

/// Loads every entry point through `getProc` (e.g. SDL_GL_GetProcAddress). False, naming the first
/// missing function in `missing`, when the driver lacks one.
bool Load(void* (*getProc)(const char*), const char** missing = nullptr);
// True once the latest Load has run to its end. Load clears the flag first, so a failed reload
// gives false even after an earlier success, though some pointers may then be set. It is a stored
// flag, not a check of the context: it stays true after the context is gone.
bool Loaded();
/// The loaded context is OpenGL ES (its GL_VERSION starts "OpenGL ES"): shaders take the ES header.
bool IsEs();
/// The first lines of every shader for the loaded context: "#version 330 core" on desktop GL,
/// "#version 300 es" on GL ES.
const char* ShaderHeader();

}  // namespace engine::gl
