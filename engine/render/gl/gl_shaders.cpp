#include "engine/render/gl/gl_shaders.h"

namespace engine::shaders {

// Lighting is worked out per vertex (the diffuse and specular terms), together with the material's
// colour and emission, and fog per pixel: a pixel interpolates as few values as it can and its
// work stays a texture fetch and a few multiplies, which is what phones and software GL can afford
// at full resolution (software GL pays for every interpolated value of every pixel and triangle).
const char* kMeshVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;
in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uMainTexST;
uniform int uLit;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;  // towards the sun
uniform vec3 uSunColor;
uniform int uPointCount;
uniform vec4 uPointPosition[4];  // xyz, range
uniform vec4 uPointColor[4];     // rgb * intensity
uniform vec3 uEye;
uniform float uGloss;
uniform vec4 uColor;
uniform vec4 uEmission;
#if FOG_MODE != 0
out vec3 vWorld;
#endif
out vec4 vDiffuse;  // material colour * vertex colour * light; alpha
out vec3 vAdd;      // specular + emission
#if TEXTURED
out vec2 vUV;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
#if FOG_MODE != 0
  vWorld = world.xyz;
#endif
#if TEXTURED
  vUV = aUV * uMainTexST.xy + uMainTexST.zw;
#endif
  vec3 light = vec3(1.0);
  vec3 specular = vec3(0.0);
  if (uLit != 0) {
    vec3 n = normalize(mat3(uNormalMatrix) * aNormal);
    light = uAmbient;
    float ndl = max(dot(n, uSunDirection), 0.0);
    light += uSunColor * ndl;
    if (uGloss > 0.0 && ndl > 0.0) {
      vec3 h = normalize(uSunDirection + normalize(uEye - world.xyz));
      specular = uSunColor * pow(max(dot(n, h), 0.0), 8.0 + uGloss * 120.0) * uGloss;
    }
    for (int i = 0; i < 4; ++i) {
      if (i >= uPointCount) break;
      vec3 toLight = uPointPosition[i].xyz - world.xyz;
      float dist = length(toLight);
      float fall = clamp(1.0 - dist / max(uPointPosition[i].w, 0.0001), 0.0, 1.0);
      light += uPointColor[i].rgb * max(dot(n, toLight / max(dist, 0.0001)), 0.0) * fall * fall;
    }
  }
  vDiffuse = vec4(uColor.rgb * aColor.rgb * light, uColor.a * aColor.a);
  vAdd = specular + uEmission.rgb;
  gl_Position = uViewProj * world;
}
)";

const char* kMeshFragment = R"(
#if FOG_MODE != 0
in vec3 vWorld;
#endif
in vec4 vDiffuse;
in vec3 vAdd;
#if TEXTURED
in vec2 vUV;
#endif
uniform sampler2D uMainTex;
uniform vec3 uEye;
uniform vec4 uFogColor;
uniform vec4 uFog;  // unused, start, end, density
out vec4 fragColor;
// FOG_MODE (0 off, 1 linear, 2 exp, 3 exp2) and TEXTURED (0 or 1) are fixed when the program is
// built, one program for each: a pixel pays only for the fog it shows and for a texture fetch only
// when there is a texture (software GL runs both sides of every if).
#if FOG_MODE != 0
float FogFactor(float d) {
#if FOG_MODE == 1
  return clamp((uFog.z - d) / max(uFog.z - uFog.y, 0.0001), 0.0, 1.0);
#elif FOG_MODE == 2
  return clamp(exp(-uFog.w * d), 0.0, 1.0);
#else
  float k = uFog.w * d;
  return clamp(exp(-k * k), 0.0, 1.0);
#endif
}
#endif
void main() {
#if TEXTURED
  vec4 albedo = texture(uMainTex, vUV) * vDiffuse;
#else
  vec4 albedo = vDiffuse;
#endif
  vec3 color = albedo.rgb + vAdd;
#if FOG_MODE != 0
  color = mix(uFogColor.rgb, color, FogFactor(length(uEye - vWorld)));
#endif
  fragColor = vec4(color, albedo.a);
}
)";

const char* kBillboardVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;
in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uMainTexST;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV * uMainTexST.xy + uMainTexST.zw;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kBillboardFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  fragColor = texture(uMainTex, vUV) * vColor * uColor;
}
)";

const char* kSkyVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;
in vec4 aColor;
uniform mat4 uInverseViewProj;
out vec3 vDirection;
void main() {
  vec4 farPoint = uInverseViewProj * vec4(aPosition.xy, 1.0, 1.0);
  vec4 nearPoint = uInverseViewProj * vec4(aPosition.xy, -1.0, 1.0);
  vDirection = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  gl_Position = vec4(aPosition.xy, 0.999999, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vDirection;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;
out vec4 fragColor;
void main() {
  float y = normalize(vDirection).y;
  vec4 c = y >= 0.0 ? mix(uHorizon, uTop, sqrt(y)) : mix(uHorizon, uBottom, sqrt(-y));
  fragColor = vec4(c.rgb, 1.0);
}
)";

const char* kScreenVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;
in vec4 aColor;
out vec2 vUV;
void main() {
  vUV = aUV;
  gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
)";

const char* kBlitFragment = R"(
in vec2 vUV;
uniform sampler2D uMainTex;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uMainTex, vUV).rgb, 1.0); }
)";

// Samples along the line towards the centre (drawn small; the pass below blends it back over the
// sharp picture, more with the distance from the centre).
const char* kRadialBlurFragment = R"(
in vec2 vUV;
uniform sampler2D uMainTex;
uniform float _BlurWidth;
uniform vec4 _Center;
uniform int uSamples;  // taps along the ray, from the quality level
out vec4 fragColor;
void main() {
  vec2 dir = _Center.xy - vUV;
  float dist = length(dir);
  dir = dist > 0.0001 ? dir / dist : vec2(0.0);
  vec4 original = texture(uMainTex, vUV);
  vec4 sum = original;
  int n = max(uSamples, 1);
  for (int i = 0; i < n; ++i) {
    // -1..1 across the taps, squared (keeping the sign) so they crowd near the pixel: +-0.08 at the ends.
    float t = (float(i) + 0.5) / float(n) * 2.0 - 1.0;
    sum += texture(uMainTex, vUV + dir * (0.08 * t * abs(t)) * _BlurWidth);
  }
  sum /= float(n + 1);
  fragColor = vec4(sum.rgb, 1.0);
}
)";

// The blur (drawn at reduced resolution) over the sharp picture already in the target, blended by
// its alpha: none at the centre, all of it from 1 / _BlurStrength away.
const char* kRadialBlurOverFragment = R"(
in vec2 vUV;
uniform sampler2D uMainTex;
uniform float _BlurStrength;
uniform vec4 _Center;
out vec4 fragColor;
void main() {
  float t = clamp(length(_Center.xy - vUV) * _BlurStrength, 0.0, 1.0);
  fragColor = vec4(texture(uMainTex, vUV).rgb, t);
}
)";

const char* kUiVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;
in vec4 aColor;
uniform mat4 uCanvasToClip;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uCanvasToClip * vec4(aPosition.xy, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform int uAlphaOnly;
out vec4 fragColor;
void main() {
  vec4 t = texture(uMainTex, vUV);
  if (uAlphaOnly != 0) t = vec4(1.0, 1.0, 1.0, t.r);  // coverage-only textures (the glyph atlas)
  fragColor = t * vColor;
}
)";

const char* kUiFlatFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// A skewed band of light that sweeps across the sprite while _MoveTime runs; a broad glow
// (_LargeWidth) around a sharp core (_LittleWidth), both cut off at _Lengthlitandlar.
const char* kFlowLightFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform vec4 _FlowlightColor;
uniform float _Power;
uniform float _MoveSpeed;
uniform float _LargeWidth;
uniform float _LittleWidth;
uniform float _SkewRadio;
uniform float _Lengthlitandlar;
uniform float _MoveTime;
uniform float _WidthRate;
uniform float _HeightRate;
uniform float _XOffset;
uniform float _YOffset;
out vec4 fragColor;
void main() {
  vec4 base = texture(uMainTex, vUV) * vColor;
  vec2 local = vec2((vUV.x - _XOffset) / max(_WidthRate, 0.0001), (vUV.y - _YOffset) / max(_HeightRate, 0.0001));
  float span = 1.0 + 2.0 * _Lengthlitandlar + _SkewRadio;
  float head = mod(_MoveTime * _MoveSpeed * 0.25, span) - _Lengthlitandlar;
  float d = local.x + local.y * _SkewRadio - head;
  float glow = 0.0;
  if (abs(d) < _Lengthlitandlar) {
    glow = exp(-d * d / max(_LargeWidth, 1e-6)) + exp(-d * d / max(_LittleWidth, 1e-7));
  }
  vec3 color = base.rgb + _FlowlightColor.rgb * _FlowlightColor.a * glow * _Power;
  fragColor = vec4(color, base.a);
}
)";

}  // namespace engine::shaders
