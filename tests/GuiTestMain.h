// The main of the test programs that paint: one offscreen GUI application
// (text needs the font database) for every case, and HOME in a temporary
// folder so that nothing reads or writes the real data folder.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QTemporaryDir>

inline int RunGuiTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
