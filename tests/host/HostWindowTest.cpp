// The window maps mouse positions over the scaled picture to output pixels.
#include <gtest/gtest.h>

#include <QApplication>

#include "host/HostWindow.h"
#include "host/WallHost.h"

TEST(HostWindow, WidgetPointsMapToOutputPixels) {
  static int argc = 1;
  static char name[] = "host-window-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
  (void)app;
  HostOptions options;
  options.width = 1920;
  options.height = 1080;
  WallHost host(options);
  OutputView view(host);
  view.resize(1000, 1000);  // picture 1000 x 562.5, centred vertically
  const QRectF r = view.PictureRect();
  EXPECT_NEAR(r.top(), 218.75, 1e-6);
  EXPECT_EQ(view.ToOutput(QPointF(500, 500)), QPoint(960, 540));
  EXPECT_EQ(view.ToOutput(QPointF(0, 0)), QPoint(0, 0));        // above the picture: clamped
  EXPECT_EQ(view.ToOutput(QPointF(999.9, 999)), QPoint(1919, 1079));
}
