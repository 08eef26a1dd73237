#pragma once
// The Display page: the TV's look, text size and strength, the highlight and
// the fire on a busy chat, what the TV shows and what happens when a post
// arrives, the feed colours, the booth's own text size, the QR card and the
// TV profiles, and the night's buttons.
#include "booth/pane/BoothPane.h"

#include <QJsonArray>

class MacQrCard;
class MacSettingBinder;
class MacTvProfiles;
class QComboBox;
class QLabel;
class QSlider;
struct MacSettingsSeams;

class MacDisplayPage : public MacPane {
  Q_OBJECT
 public:
  // boothZoom: the booth's text size in per cent (100, 125 or 150).
  MacDisplayPage(const MacPaneDoors& doors, MacSettingBinder& binder, MacSettingsSeams& seams, int boothZoom,
                 QObject* parent = nullptr);
  void languageChanged(const QString& lang) override;

 signals:
  // The DJ picked the booth's text size, in per cent.
  void boothZoomPicked(int percent);

 private:
  QWidget* build() override;
  void syncState(const QJsonObject& state) override;
  void themeChanged(QWidget* sender);
  void textSizeChanged(QWidget* sender);
  void modZoomChanged(QWidget* sender);
  void durationChanged(QWidget* sender);
  void hotChanged(QWidget* sender);
  void colorChanged(QWidget* sender);
  void opacityChanged(QWidget* sender);
  void pickColor(QWidget* well);
  void nightAct(QWidget* sender);
  void setHotOpen(bool open);
  void paintHot();
  void paintWell(QWidget* well, const QJsonValue& rgb);
  void paintWells(const QJsonObject& colors);
  QJsonArray rgbOf(QWidget* well) const;

  MacSettingBinder& _binder;
  MacSettingsSeams& _seams;
  MacQrCard* _qr;
  MacTvProfiles* _tvProfiles;
  int _boothZoom;
  QComboBox *_theme = nullptr, *_modZoom = nullptr;
  QSlider *_textSize = nullptr, *_opacity = nullptr, *_duration = nullptr, *_hotNeed = nullptr, *_hotWindow = nullptr;
  QLabel *_textSizeLabel = nullptr, *_opacityLabel = nullptr, *_durationLabel = nullptr, *_hotNeedLabel = nullptr,
         *_hotWindowLabel = nullptr;
  QWidget *_hotNeedRow = nullptr, *_hotWindowRow = nullptr;
  QWidget *_colShout = nullptr, *_colReq = nullptr, *_colPhoto = nullptr, *_colVenue = nullptr;
};
