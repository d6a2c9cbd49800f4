#pragma once
// Sources of the built-in GPU programs (GLSL, the subset that GLSL ES 3.00 shares).
namespace engine::shaders {

extern const char* kMeshVertex;
extern const char* kMeshFragment;
extern const char* kBillboardVertex;
extern const char* kBillboardFragment;
extern const char* kSkyVertex;
extern const char* kSkyFragment;
extern const char* kScreenVertex;
extern const char* kBlitFragment;
extern const char* kRadialBlurFragment;
extern const char* kRadialBlurOverFragment;
extern const char* kUiVertex;
extern const char* kUiFragment;
extern const char* kUiFlatFragment;
extern const char* kFlowLightFragment;

}  // namespace engine::shaders
