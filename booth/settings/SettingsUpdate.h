#pragma once
// The Update page: the installed and the published version, the update check
// against the update service, the two installs (the private Node.js runtime
// and the plug-in update with the wall files) with their shared progress bar,
// and the published change list.
//
// The page reaches the wall through nothing: it talks to the update service
// and to the platform's installers. What belongs to the booth's frame it asks
// for through its signals: the header's update badge, set-up mode, showing
// the page, and starting the wall once the wall files are in.
#include "booth/pane/BoothPane.h"
#include "platform/Http.h"

#include <functional>
#include <string>

class MacInfoView;
class QLabel;
class QProgressBar;

// An installer of the platform: true on success; its message (empty: none)
// and its progress (0..100) as it goes, from a thread of its own.
using MacInstaller = std::function<bool(std::string& message, PlatformProgressFn progress, void* progressCtx)>;

// The two installs the page runs; unset, the platform's own.
struct MacUpdateInstallers {
  MacInstaller node;
  MacInstaller plugin;
};

class MacUpdatePage : public MacPane {
  Q_OBJECT
 public:
  // setup: the booth starts in set-up mode (no own Node.js runtime or no wall files from the update service).
  MacUpdatePage(const MacPaneDoors& doors, bool setup, QObject* parent = nullptr);
  ~MacUpdatePage() override;

  // Asks the update service for the published version once and shows the answer.
  void checkUpdate();
  // Fits the change list to the width the page is given.
  void layoutUpdatePage();
  // Set-up mode as the booth now sees it: the Install Node button and its help follow.
  void setSetup(bool setup);
  // The shared progress bar and its percentage (clamped to 0..100), both shown.
  void setProgress(int percent);
  // Draws the version lines again in the new language.
  void languageChanged(const QString& lang) override;
  // The end of a Node.js install, on the main thread.
  void finishInstall(bool ok, const QString& message);
  // An install runs (one at a time, of either kind).
  bool installing() const { return _installing; }
  MacUpdateInstallers& installers() { return _installers; }

  // What the page shows: its status line, the published version, the
  // percentage and the change list.
  QString statusText() const;
  QString latestText() const;
  QString percentText() const;
  QString notesText() const;

 signals:
  // What the header's update badge shows: its title (a fixed English text)
  // and whether the booth is up to date; an empty title hides it.
  void badgeChanged(const QString& title, bool upToDate);
  // An install ended: the booth works set-up mode out again (and tells the
  // page through setSetup before this returns).
  void setupChanged();
  // The page wants to be seen: the Settings tab, on this page.
  void shown();
  // The update brought the wall files and set-up mode is over: start the
  // wall, show the Messages tab and poll.
  void wallReady();

 private:
  QWidget* build() override;
  void installNode(QWidget* sender);
  void installPlugin(QWidget* sender);
  void pluginInstalled(bool ok, const QString& message);
  void runInstall(const MacInstaller& install, const QString& fallback,
                  void (MacUpdatePage::*then)(bool ok, const QString& message));

  bool _setup;
  bool _installing = false;
  MacUpdateInstallers _installers;
  QLabel *_localVer = nullptr, *_remoteVer = nullptr, *_updStatus = nullptr;
  MacInfoView* _updNotes = nullptr;
  QWidget *_updHost = nullptr, *_updHead = nullptr, *_updNotesScroll = nullptr;
  MacBtn *_updGo = nullptr, *_nodeBtn = nullptr;
  QLabel* _nodeHelp = nullptr;
  QProgressBar* _nodeBar = nullptr;
  QLabel* _nodePct = nullptr;
};

// The booth's version: the bundle's version text, "0.89.4" when it has none.
QString MacInstalledVersion();

// The maker's pages the footer links to (settings: TAVRO_SITE, TAVRO_DISCORD,
// TAVRO_FACEBOOK; the site defaults to the update service's host).
enum class MacMakerPage { Site, Discord, Facebook };
QString MacMakerAddress(MacMakerPage page);
