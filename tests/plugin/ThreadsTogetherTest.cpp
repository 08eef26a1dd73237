// The plug-in's threads at once, as in the host: the render thread draws and
// runs jobs, the poll thread reads the display and takes settings, the mouse
// drags a card and saves the layout, and the effect is switched off and on.
// Under the thread checker any unguarded hand-over between them shows up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "plugin/PluginTestSupport.h"
#include "plugin/VideoWallPluginMac.h"

namespace {

struct NoEncoder : IVdjVideoCallbacks8 {
  HRESULT GetDevice(int, void**) override { return -1; }
};

std::string DisplayReply(int n) {
  const std::string id = "m" + std::to_string(n % 5);
  return "{\"editLayout\":true,\"feedPacked\":\"" + id + "\\tshoutout\\tAna\\thello " + std::to_string(n) +
         "\\t\\t\\t#00ff00\\t1\\n\",\"featuredId\":\"" + id + "\",\"text\":\"hello\",\"vdjSearch\":\"Song " +
         std::to_string(n % 3) + " - Band\",\"gameVdj\":\"deck 3 play\",\"musicVerify\":{\"id\":\"v" +
         std::to_string(n) + "\",\"deck\":4},\"lang\":\"" + (n % 2 ? "fr" : "en") +
         "\",\"twitchSafeCheck\":true,\"theme\":\"garden\"}";
}

void Nothing(const char*) {}
void* NoWindow() { return nullptr; }
void NoClose() {}

TEST(PluginThreads, DrawPollMouseAndSwitchingRunTogether) {
  TempHome home;
  std::atomic<int> served{0};
  ScriptedServer server{[&](const HttpRequestSeen& r) {
    if (r.path == "/api/display") return HttpAnswer{200, DisplayReply(served++)};
    return HttpAnswer{};
  }};
  home.WriteData("layout.ini", "net_mode=2\nnet_port=" + std::to_string(server.Port()) + "\nedit=1\n");
  home.WriteData("server/server.js", "");
  home.WriteData("web/index.html", "<html></html>");
  const BoothCalls savedBooth = PluginBoothCalls();
  PluginBoothCalls() = BoothCalls{&Nothing, &Nothing, &NoWindow, &NoClose};

  ScriptedHost deck;
  deck.strings = {{"deck 4 get_filepath", "/music/a.mp3"}, {"deck 4 get_title", "A"}};
  NoEncoder video;
  {
    VideoWallPluginMac plugin;
    plugin.host = &deck;
    plugin.video = &video;
    plugin.outputWidth = 1280;
    plugin.outputHeight = 720;
    plugin.pollSleep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    plugin.OnLoad();

    std::atomic<bool> done{false};
    std::thread render([&] {
      while (!done.load()) {
        plugin.OnDraw();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    std::thread mouse([&] {
      while (!done.load()) {
        // Drag the chat card a little, then let go (which saves the layout).
        if (plugin.OnMouseDown(300, 300, kVdjMousePrimary, 0)) {
          for (int i = 0; i < 5; ++i) plugin.OnMouseMove(300 + i, 300 + i, kVdjMousePrimary, 0);
        }
        plugin.OnMouseUp(305, 305, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
    });
    // The effect goes off and on every half second until the display was
    // read 40 times; a loaded machine gets up to 20 s for that.
    const auto start = std::chrono::steady_clock::now();
    auto nextSwitch = start + std::chrono::milliseconds(500);
    while (served.load() < 40 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (std::chrono::steady_clock::now() >= nextSwitch) {
        plugin.OnStop();
        plugin.OnStart();
        nextSwitch += std::chrono::milliseconds(500);
      }
    }
    done = true;
    render.join();
    mouse.join();
    EXPECT_GT(served.load(), 5);
    EXPECT_FALSE(plugin.SharedFrame().feed.empty());
    plugin.OnStop();
  }
  PluginBoothCalls() = savedBooth;
}

}  // namespace
