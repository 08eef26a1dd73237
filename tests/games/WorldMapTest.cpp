// The place game's world maps: equirectangular, longitude -180..180 from left
// to right and latitude 90..-90 from top to bottom; the map screen draws them.
#include "CardFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// The two colours lie 48 apart in red and 54 in green, so no pixel can be within 20 of both.
const QColor kLand(64, 92, 74);
const QColor kOcean(16, 38, 62);

bool Close(const QColor& a, const QColor& b, int tol)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

// On an image of 360 by 180, latitude 27 and longitude 17 give x = 197 and y = 63. Longitude 180
// would give x = 360, one past the last column, which the clamp brings back to 359.
QColor AtLatLon(const QImage& img, double lat, double lon)
{
    const int x = static_cast<int>((lon + 180) / 360 * img.width());
    const int y = static_cast<int>((90 - lat) / 180 * img.height());
    return img.pixelColor(std::clamp(x, 0, img.width() - 1), std::clamp(y, 0, img.height() - 1));
}

TEST(WorldMap, BothImagesAreEquirectangularWithLandWhereItBelongs)
{
    for (const char* name : {"world-low.jpg", "world-map.jpg"}) {
        QImage img(QString(TAVRO_SOURCE_DIR "/wall/web/") + name);
        ASSERT_FALSE(img.isNull()) << name;
        // 360 degrees across and 180 down at the same scale make the width twice the height.
        EXPECT_EQ(img.width(), 2 * img.height()) << name;
        const struct {
            double lat, lon;
            bool land;
        } probes[] = {
            {27, 17, true},     // Sahara
            {-25, 134, true},   // Australia
            {-85, 0, true},     // Antarctica
            {60, 100, true},    // Siberia
            {40, -100, true},   // North America
            {66, 175, true},    // Chukotka, east of the 180th meridian's cut
            {0, -30, false},    // Atlantic
            {0, -150, false},   // Pacific
            {-40, 80, false},   // Indian Ocean
        };
        for (const auto& p : probes) {
            const QColor c = AtLatLon(img, p.lat, p.lon);
            EXPECT_TRUE(Close(c, p.land ? kLand : kOcean, 20))
                << name << " at " << p.lat << "," << p.lon << ": " << c.red() << "," << c.green() << "," << c.blue();
        }
    }
}

using PlaceMapCard = CardFixture;

// HOME points at the temporary folder that main sets up, so the copy never touches a real data
// folder.
TEST_F(PlaceMapCard, MapScreenDrawsTheWorldImage)
{
    const QString web = QString::fromUtf8(std::getenv("HOME")) + "/Library/Application Support/TAVRO/video-wall/web";
    ASSERT_TRUE(QDir().mkpath(web));
    // QFile::copy doesn't overwrite: a file left there would make it return false.
    QFile::remove(web + "/world-low.jpg");
    ASSERT_TRUE(QFile::copy(TAVRO_SOURCE_DIR "/wall/web/world-low.jpg", web + "/world-low.jpg"));
    Set("place", "results", "TRUTH\t0\t0\n");
    ASSERT_TRUE(Paint());
    QFile::remove(web + "/world-low.jpg");
    int land = 0, ocean = 0;
    // Every fourth pixel each way gives 320 by 180, or 57600 samples, so the 500 land hits asked
    // for are under 1 % of the card.
    for (int y = 0; y < 720; y += 4) {
        for (int x = 0; x < 1280; x += 4) {
            const QColor c = At(x, y);
            land += Close(c, kLand, 10);
            ocean += Close(c, kOcean, 10);
        }
    }
    EXPECT_GT(land, 500);
    EXPECT_GT(ocean, land);
}

}  // namespace
