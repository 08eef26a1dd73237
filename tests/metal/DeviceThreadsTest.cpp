// One device shared by several renderers: each painter thread makes its own
// textures at the same time as the others, and the count of textures made
// stays exact.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "standin/metal/Metal.h"

namespace {

TEST(DeviceThreads, TexturesMadeFromSeveralThreadsAreAllCounted) {
  auto dev = mtl::Device::CreateWithThreads(2);
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> painters;
  for (int t = 0; t < kThreads; ++t) {
    painters.emplace_back([&] {
      const uint32_t pixels[4] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xffffffffu};
      for (int i = 0; i < kEach; ++i) {
        auto tex = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 2, 2, 1, mtl::kUsageShaderRead});
        ASSERT_TRUE(tex);
        tex->ReplaceRegion({0, 0, 2, 2}, 0, pixels, 8);
      }
    });
  }
  for (std::thread& t : painters) t.join();
  EXPECT_EQ(dev->TexturesMade(), kThreads * kEach);
}

}  // namespace
