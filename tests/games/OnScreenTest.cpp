// The game card reaches the output through the renderer's composer.
#include <gtest/gtest.h>

#include "overlay/OverlayMetal.h"
#include "plugin/frame/OverlayFrame.h"
#include "standin/metal/Metal.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Draws a wheel in its results phase into an off-screen texture and passes once one pixel has the
// colour of the second wedge.
TEST(GameCardOnScreen, ComposerDrawsTheCardInTheFeaturedBox)
{
    auto dev = mtl::Device::Create();
    auto tex = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 640, 360, 1, mtl::kUsageRenderTarget | mtl::kUsageShaderRead});
    OverlayMetal r;
    OverlayFrame f;
    f.gameActive = true;
    f.gameKind = "wheel";
    f.gamePhase = "results";
    f.gamePacked = "WEDGE\tCar\nWEDGE\tBike\nWEDGE\tHat\n";
    f.heroRect = LayoutRect{0.05f, 0.05f, 0.9f, 0.9f};

    // Teal of the second wedge, looked for anywhere in the featured box.
    auto tealShown = [&] {
        // The box covers 5 to 95 percent of the frame, x from 32 to 608 and y from 18 to 342, so
        // the scan stays inside it.
        for (int y = 20; y < 340; y += 2) {
            for (int x = 32; x < 608; x += 2) {
                const uint8_t* p = tex->Bytes() + (static_cast<size_t>(y) * 640 + x) * 4;
                // Bytes are in BGRA order, so p[2] is red and the colour sought is 0, 158, 146.
                if (std::abs(p[2] - 0) < 10 && std::abs(p[1] - 158) < 10 && std::abs(p[0] - 146) < 10)
                    return true;
            }
        }
        return false;
    };
    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    // The card need not be there after the first Draw, so frames are drawn until it shows or eight
    // seconds pass. Clearing the texture first keeps each check to its own frame.
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        tex->Fill(0, 0, 0, 0);
        auto enc = dev->NewRenderCommandEncoder(tex);
        r.Draw(enc.get(), 640, 360, f);
        shown = tealShown();
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.Close();
    EXPECT_TRUE(shown);
}

}  // namespace
