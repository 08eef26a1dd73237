// The plug-in's script bridge against the host program's simulated decks:
// a game job on deck 3 cannot take deck 1's song away, and the remembered
// video mixer comes back after a game.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PrivateServerPort.h"
#include "host/HostDecks.h"
#include "plugin/VideoWallPluginMac.h"

namespace {

class HostWithPlugin : public ::testing::Test {
 protected:
  std::string home;
  HostDecks decks;
  std::unique_ptr<VideoWallPluginMac> plugin;
  void SetUp() override {
    char tmpl[] = "/tmp/tavro-hostplug-XXXXXX";
    home = ::mkdtemp(tmpl);
    ::setenv("HOME", home.c_str(), 1);
    PluginBoothCalls() = BoothCalls{nullptr, nullptr, nullptr, nullptr};  // no booth in this test
    plugin = std::make_unique<VideoWallPluginMac>();
    plugin->host = &decks;
  }
  void TearDown() override {
    plugin.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
};

TEST_F(HostWithPlugin, GameJobOnDeck3LeavesDeck1Playing) {
  const SimDeck before = decks.Deck(1);
  ASSERT_TRUE(before.playing);
  const std::string song = home + "/Game Tune.mp3";
  std::ofstream(song) << "tone";
  plugin->QueueVdj("deck 3 load \"" + song + "\" & deck 3 play");
  plugin->DrainVdjJobs();
  EXPECT_TRUE(decks.Deck(3).playing);
  const SimDeck after = decks.Deck(1);
  EXPECT_TRUE(after.playing);
  EXPECT_EQ(after.path, before.path);
  EXPECT_NEAR(after.position, before.position, 0.0001);
  EXPECT_FALSE(decks.Mixer().dualDeck);
}

TEST_F(HostWithPlugin, VideoMixerComesBackAfterAGame) {
  plugin->QueueVdj("video_crossfader_link off & video_crossfader 100% & deck 3 over_video on");
  plugin->DrainVdjJobs();
  EXPECT_FALSE(decks.Mixer().link);
  plugin->QueueVdj("tavro-video-restore");
  plugin->DrainVdjJobs();
  const SimMixer m = decks.Mixer();
  EXPECT_TRUE(m.link);
  EXPECT_FALSE(decks.Deck(3).overVideo);
  EXPECT_EQ(m.leftVideo, 1);
  EXPECT_EQ(m.rightVideo, 2);
}

}  // namespace
