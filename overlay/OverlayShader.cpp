#include "overlay/GpuTex.h"

// Compiled at run time by the device's library.
const char* const kOverlayShaderSource = R"MSL(
#include <metal_stdlib>
using namespace metal;

struct VOut {
  float4 pos [[position]];
  float2 uv;
  float4 color;
};

struct Uniforms {
  float4 rect;   // left, top, right, bottom in normalised device coordinates
  float4 color;
};

vertex VOut vs_main(uint vid [[vertex_id]], constant Uniforms& u [[buffer(0)]]) {
  VOut o;
  float2 uv = float2(float(vid & 1u), float((vid >> 1u) & 1u));
  o.uv = uv;
  o.pos = float4(u.rect.x + (u.rect.z - u.rect.x) * uv.x,
                 u.rect.y + (u.rect.w - u.rect.y) * uv.y, 0.0, 1.0);
  o.color = u.color;
  return o;
}

fragment float4 fs_color(VOut in [[stage_in]]) {
  return in.color;
}

fragment float4 fs_tex(VOut in [[stage_in]],
                       texture2d<float> tex [[texture(0)]],
                       sampler smp [[sampler(0)]]) {
  return tex.sample(smp, in.uv) * in.color.a;
}
)MSL";
