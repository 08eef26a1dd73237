// Paints game cards at set moments and reads back what they show.
#pragma once

#include "overlay/OverlayImpl.h"
#include "overlay/UiWords.h"
#include "overlay/games/GameClock.h"
#include "overlay/games/GameProbe.h"
#include "overlay/games/TvGame.h"
#include "plugin/frame/OverlayFrame.h"

#include <gtest/gtest.h>

#include <QColor>
#include <cmath>
#include <cstdlib>
#include <string>

// Base of the card tests. A test fills the frame with Set or directly, calls Paint, then asks
// Shows, At or the probe. GoogleTest builds a new fixture for each test, but impl lives on between
// paints of one test, so clocks and easings carry over.
struct CardFixture : ::testing::Test {
    OverlayMetal::Impl impl;
    OverlayFrame f;
    GameProbe probe;
    // The painter's clock, in milliseconds. It stands still unless a test moves it, which makes
    // countdowns repeatable.
    double now = 1'700'000'000'000.0;
    int dumps = 0;

    CardFixture()
    {
        impl.device = mtl::Device::Create();
        f.gameActive = true;
    }
    ~CardFixture() override
    {
        // The registered probe is a member of this object, so its address must not outlive the
        // fixture.
        SetGameProbe(nullptr);
        SetGameNowMs(-1);
    }

    bool Paint(int w = 1280, int h = 720)
    {
        // Old texts and the old image go first, so a failed paint cannot pass on the results of
        // the one before.
        probe.texts.clear();
        probe.image = QImage();
        SetGameNowMs(now);
        SetGameProbe(&probe);
        bool ok = PaintTvGame(impl, f, w, h);
        SetGameProbe(nullptr);
        // GAME_CARD_DUMP=<folder> keeps every painted card as a PNG to look at.
        if (const char* dir = std::getenv("GAME_CARD_DUMP"); dir && !probe.image.isNull()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            probe.image.save(QString("%1/%2-%3.png").arg(dir, info->name()).arg(++dumps));
        }
        return ok;
    }

    // Replaces all records, with none when packed is left out. Title, headline, remaining time and
    // player count keep their earlier values.
    void Set(const std::string& kind, const std::string& phase, const std::string& packed = "")
    {
        f.gameKind = kind;
        f.gamePhase = phase;
        f.gamePacked = packed;
    }

    bool Shows(const std::string& t) const { return probe.Find(t) != nullptr; }

    QColor At(double x, double y) const
    {
        return probe.image.pixelColor(static_cast<int>(x), static_cast<int>(y));
    }
};

// Colours compared channel by channel with a tolerance (antialiasing, blending).
inline ::testing::AssertionResult Near(const QColor& got, int r, int g, int b, int tol = 12)
{
    // Alpha is not compared, so a test for a clear pixel has to check it separately.
    if (std::abs(got.red() - r) <= tol && std::abs(got.green() - g) <= tol && std::abs(got.blue() - b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << got.red() << "," << got.green() << "," << got.blue()
                                         << " is not near " << r << "," << g << "," << b;
}

inline bool Same(const Col& c, int r, int g, int b)
{
    // Channels run from 0 to 1 and are rounded, not cut, so a value stored slightly below 20/255
    // still counts as 20.
    return std::lround(c.r * 255) == r && std::lround(c.g * 255) == g && std::lround(c.b * 255) == b;
}
