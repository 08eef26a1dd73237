// A software device with the overlay's two pipelines, a sampler and a target,
// and a helper that draws one quad the way the renderer sends it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "standin/metal/Metal.h"

namespace {

// Gives a test a small scene to draw into and read back byte by byte. Constructing a Rig builds
// the shader library, one blended pipeline per fragment function, and an encoder on a new target.
// Quads go through that encoder, a texture or its absence choosing the pipeline, and pixels are
// read from the target's own bytes.
const char* kShader = R"(
#include <metal_stdlib>
using namespace metal;
struct VOut { float4 pos [[position]]; float2 uv; float4 color; };
struct Uniforms { float4 rect; float4 color; };
vertex VOut vs_main(uint vid [[vertex_id]], constant Uniforms& u [[buffer(0)]]) { VOut o; return o; }
fragment float4 fs_color(VOut in [[stage_in]]) { return in.color; }
fragment float4 fs_tex(VOut in [[stage_in]], texture2d<float> t [[texture(0)]], sampler s [[sampler(0)]]) { return t.sample(s, in.uv) * in.color.a; }
)";

struct Rig {
  // Must stay declared before lib: members initialise in declaration order, and lib is built from
  // dev.
  std::shared_ptr<mtl::Device> dev;
  std::shared_ptr<mtl::Library> lib;
  std::shared_ptr<mtl::RenderPipelineState> colorPipe, texPipe;
  std::shared_ptr<mtl::SamplerState> sampler;
  std::shared_ptr<mtl::Texture> target;
  std::shared_ptr<mtl::RenderCommandEncoder> enc;

  Rig(int w, int h, mtl::SamplerFilter filter = mtl::SamplerFilter::Linear,
      std::shared_ptr<mtl::Device> device = mtl::Device::Create())
      : dev(std::move(device)), lib(dev->NewLibraryWithSource(kShader)) {
    colorPipe = Pipe("fs_color");
    texPipe = Pipe("fs_tex");
    mtl::SamplerDescriptor sd;
    sd.minFilter = sd.magFilter = filter;
    sampler = dev->NewSamplerState(sd);
    target = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, w, h, 1, mtl::kUsageRenderTarget | mtl::kUsageShaderRead});
    enc = dev->NewRenderCommandEncoder(target);
  }
  std::shared_ptr<mtl::RenderPipelineState> Pipe(const char* frag) {
    mtl::RenderPipelineDescriptor d;
    d.vertexFunction = lib->NewFunction("vs_main");
    d.fragmentFunction = lib->NewFunction(frag);
    d.color0.blendingEnabled = true;
    // Source colours must be premultiplied, as they are added unscaled: half-transparent white is
    // 0.5 in all four channels.
    d.color0.srcRgb = d.color0.srcAlpha = mtl::BlendFactor::One;
    d.color0.dstRgb = d.color0.dstAlpha = mtl::BlendFactor::OneMinusSourceAlpha;
    return dev->NewRenderPipelineState(d);
  }
  // A quad in target pixels, as the renderer sends it.
  void Quad(float x, float y, float w, float h, const float color[4], std::shared_ptr<mtl::Texture> tex = nullptr) {
    const float W = static_cast<float>(target->Width()), H = static_cast<float>(target->Height());
    // Clip coordinates with y flipped: on a 100 by 100 target, x 25 with w 50 gives -0.5 and 0.5,
    // y 25 with h 50 gives 0.5 and -0.5. Rect then color, matching Uniforms.
    float u[8] = {2 * x / W - 1, 1 - 2 * y / H, 2 * (x + w) / W - 1, 1 - 2 * (y + h) / H,
                  color[0], color[1], color[2], color[3]};
    enc->SetRenderPipelineState(tex ? texPipe : colorPipe);
    enc->SetVertexBytes(u, sizeof u, 0);
    if (tex) {
      enc->SetFragmentTexture(tex, 0);
      enc->SetFragmentSamplerState(sampler, 0);
    }
    enc->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
  }
  // The coordinates must lie inside the target. At width 61, pixel (2, 1) starts at byte (61 + 2)
  // * 4 = 252.
  const uint8_t* Px(int x, int y) const { return target->Bytes() + (static_cast<size_t>(y) * target->Width() + x) * 4; }
};

}  // namespace
