#pragma once
// The Connection page, two sub-pages under their buttons:
//   IP Config - how phones reach the wall (network mode and port, the server
//               restart), the printed join card, the online link's new code,
//               the check of this computer's network, the join and address lines;
//   Go Live   - the watch links and the line about the night, and the press
//               that lists the DJ on the public live list (or takes them off).
//
// State: the join link, the address and port lines, and the network mode
// until the DJ picks one here.
#include "booth/pane/BoothPane.h"

#include <QElapsedTimer>
#include <QPointer>

class MacBtn;
class QLabel;
class QLineEdit;
class QTimer;
struct MacSettingsSeams;

// The address of the maker's online relay (a setting: TAVRO_RELAY_HOST), whose
// host marks a join link as an online link.
QString MacRelayHost();

class MacConnectionPage : public MacPane {
  Q_OBJECT
 public:
  // The start mode is layout.ini's net_mode (0 when missing, clamped to 0..2).
  MacConnectionPage(const MacPaneDoors& doors, MacSettingsSeams& seams, QObject* parent = nullptr);

  // The network mode: 0 Tavro Standard (port 8787), 1 Online, 2 a custom port.
  int netMode() const { return _netMode; }
  // The DJ picked a mode here: the wall's mode no longer moves the buttons.
  bool netPicked() const { return _netPicked; }
  // Go Live's press; one request at a time (a press while one is out does nothing).
  void goLive(QWidget* sender);
  // The join card window Print QR opened last.
  QWidget* printWindow() const { return _printWindow; }
  // The join card window turns with the booth language's direction.
  void languageChanged(const QString& lang) override;

 private:
  QWidget* build() override;
  QWidget* buildNet();
  QWidget* buildLive();
  void syncState(const QJsonObject& state) override;
  void connTab(QWidget* sender);
  void netMode(QWidget* sender);
  void showNetMode();
  void restartServer(QWidget* sender);
  void sayPortTaken(int port);
  // After an apply: the reason, when the wall has not answered on its port
  // within the wait.
  void checkRestart();
  void printQr(QWidget* sender);
  void printQrSheet(QWidget* sender);
  void newCode(QWidget* sender);
  void checkMac(QWidget* sender);

  MacSettingsSeams& _seams;
  int _netMode = 0;
  bool _netPicked = false;
  QWidget *_connNet = nullptr, *_connLive = nullptr;
  QLabel *_netLine = nullptr, *_joinLine = nullptr, *_wifiLine = nullptr, *_addrLine = nullptr, *_portLine = nullptr;
  QLabel *_inetLine = nullptr, *_fireLine = nullptr;
  QLineEdit* _netPort = nullptr;
  QLabel* _netNow = nullptr;
  MacBtn *_netStd = nullptr, *_netOnline = nullptr, *_netCustom = nullptr;
  QLineEdit *_liveTwitch = nullptr, *_liveYt = nullptr, *_liveKick = nullptr, *_liveAbout = nullptr;
  MacBtn* _goLive = nullptr;
  QLabel* _liveMsg = nullptr;
  bool _goLiveBusy = false;
  QPointer<QWidget> _printWindow;
  // The port an apply waits for the wall on (0: none), since when, and how
  // often the wait is looked at (the steady clock measures it).
  static constexpr int kAwaitAnswerMs = 20000;
  static constexpr int kAwaitCheckMs = 500;
  int _awaitPort = 0;
  QElapsedTimer _awaitSince;
  QTimer* _awaitTimer = nullptr;
};
