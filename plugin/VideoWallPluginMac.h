#pragma once
// The "Tavro Video Wall" video effect: loaded by the DJ host, it starts the
// local wall server, polls its display state into an OverlayFrame, runs the
// server's script jobs on the render thread, reports decks and settings back,
// keeps layout.ini and hands every video frame to the renderer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin/FeaturedClock.h"
#include "plugin/WallSettings.h"
#include "plugin/frame/OverlayFrame.h"
#include "standin/vdj/VdjPlugin8.h"

class OverlayMetal;
struct SettingsTaken;

// A music check the server asked for (deck 3 or 4), and its answer.
struct VdjVerifyIn {
  std::string id;
  int32_t deck = 0;
};
struct VdjVerifyOut {
  std::string id;
  bool ok = false;
  std::string filePath;
  std::string title;
};

// The booth as the plug-in reaches it; the default entries are the booth's
// four exported functions. Tests put their own recorders here.
struct BoothCalls {
  void (*ensure)(const char* address);
  void (*reload)(const char* address);
  void* (*window)();
  void (*close)();
};
BoothCalls& PluginBoothCalls();

// Renderer factory and calls as the plug-in uses them; defaults drive
// OverlayMetal with the encoder's device. Tests may replace them.
struct RendererCalls {
  // Called with the assembled frame just before it is handed to the renderer.
  void (*frameTap)(void* ctx, const OverlayFrame& frame);
  void* frameTapCtx;
};
RendererCalls& PluginRendererCalls();

class VideoWallPluginMac : public IVdjPluginVideoFx8, public IVdjVideoMouseCallbacks8 {
 public:
  VideoWallPluginMac();

  // ---- host interface (slot order of the first base) ----
  HRESULT OnLoad() override;
  HRESULT OnGetPluginInfo(TVdjPluginInfo8* info) override;
  HRESULT Release() override;
  ~VideoWallPluginMac() override;
  HRESULT OnParameter(int id) override;
  HRESULT OnGetParameterString(int id, char* out, int size) override;
  HRESULT OnGetUserInterface(TVdjPluginInterface8* ui) override;
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT OnDraw() override;
  HRESULT OnDeviceInit() override;
  HRESULT OnDeviceClose() override;
  HRESULT OnAudioSamples(float* buffer, int frames) override;

  // ---- mouse interface ----
  bool OnMouseMove(int x, int y, int buttons, int keys) override;
  bool OnMouseDown(int x, int y, int buttons, int keys) override;
  bool OnMouseUp(int x, int y, int buttons, int keys) override;
  void OnKey(const char* text, int code, int modifiers, int scan, int repeat) override;

  // ---- lifecycle ----
  static constexpr int kOpenModeratorParam = 11;
  uint16_t ListenPort() const;
  void StartServerAndPoll();
  void ShutdownNode();
  void RestartFromBooth(int32_t mode, int32_t port);
  std::string BoothAddress() const;

  // ---- settings file ----
  void LoadLayout();
  void SaveDraggedLayout();
  void MarkKey(const char* key);
  bool KeyLoaded(const char* key) const;
  void WriteLoadedKeys(std::string& text) const;
  void EnsureTvProfilesDir() const;
  WallSettings SettingsSnapshot() const;
  // Changes settings under the frame lock (for the plug-in's own threads and tests).
  void EditSettings(const std::function<void(WallSettings&)>& change);

  // ---- display feed poll loop and settings push ----
  // Largest /api/display reply taken: a night's full feed, vote and game
  // state stays far below it; a larger reply is a failed read.
  static constexpr size_t kDisplayReplyMaxBytes = 2 * 1024 * 1024;
  void PollLoop();
  void PushSettings();
  // The last accepted body was cleared, or the last post was refused.
  bool SettingsPushDue() const;
  // Time-outs of one read of GET /api/settings (while running, and the last
  // one before the shutdown), and the pause before a failed read is tried again.
  static constexpr int kSettingsReadTimeoutMs = 1000;
  static constexpr int kStopSettingsReadTimeoutMs = 300;
  static constexpr double kSettingsRetrySec = 1.0;
  static bool WallFilesReady();
  // While another program holds the wall's port the loop sends nothing and
  // tries the start again after this pause.
  static constexpr int kPortTakenRetryMs = 1000;
  // Reads layout.ini again when it changed on disk (not during a drag).
  void FollowLayoutFile();
  // The owner's wall serves on the port layout.ini names: a changed port (the
  // booth's Apply, or an edit by hand) moves it on the next pass, the old
  // server stopped and the QR, the poll and the booth moved with it; a
  // restart the booth asks for starts it again there. True when it moved
  // (or restarted) the wall.
  bool FollowServerPort();
  // This plug-in holds the server's one-owner claim (poll thread).
  bool OwnsServer() const { return owner_; }

  // ---- host script bridge ----
  void QueueVdj(const std::string& text);
  void DrainVdjJobs();
  void ReadTwitchDecks();

  // ---- frame assembly ----
  std::string QrCardLine() const;
  // The join card's text in place of the QR code while port holds another
  // program: guests would reach that program, not the wall.
  static std::string PortTakenNotice(uint16_t port);
  std::string ResolvePhoto(const std::string& reference) const;

  // ---- QR caption lines ----
  void FillQrPrompts(OverlayFrame& frame) const;
  void QrShownLine(int index, std::wstring& lineA, std::wstring& lineB) const;

  // ---- layout editing ----
  enum Drag : int32_t { kNone = 0, kMoveChat = 1, kMoveQr, kMoveHero, kMoveReact, kMoveTippers,
                        kSizeChat, kSizeQr, kSizeHero, kSizeReact, kSizeTippers };
  int32_t HitTest(float px, float py);

  // ---- state shared with tests (read under the named lock) ----
  // How the poll thread waits between passes; tests shorten and count.
  std::function<void(int ms)> pollSleep;
  bool Running() const { return running_.load(); }
  bool Ended() const { return ended_.load(); }
  void SetRunning(bool on) { running_.exchange(on); }
  OverlayFrame SharedFrame() const;
  void SetSharedFrame(const OverlayFrame& frame);
  void SetDeckTexts(int deck, const std::string& title, const std::string& artist);
  void DeckTexts(int deck, std::string& title, std::string& artist) const;
  void NowPlaying(std::string& title, std::string& artist) const;
  bool TwitchCheck() const;
  void SetTwitchCheck(bool on);
  void SetOutputSize(int32_t w, int32_t h);
  size_t QueuedJobs() const;
  int32_t DragKind() const;
  std::string LastSettingsBody() const { return lastSettingsBody_; }

 private:
  struct DjHold;
  void OpenModerator();
  void PollThreadBody();
  bool StartPollThreadLocked();
  void TakeSettingsFromReply(const std::string& body, bool firstPushPass, bool& mustSave);
  // stopping: the last read, after the stop was asked and before the server
  // is shut down, so a change made just before a stop is kept too.
  // Reads GET /api/settings and takes what the server changed.
  void TakeSettingsFromServer(bool stopping);
  // Not read yet, or the display's settingsRev differs from the last read.
  bool SettingsReadDue(double displayRev) const;
  void NoteTaken(const SettingsTaken& taken, bool& mustSave);
  void SearchRequest(const std::string& search);
  void DjSnapshot(int deck, DjHold& hold);
  void DjRestore(int deck, const DjHold& hold);
  void DualDeckOff();
  void RememberVideoMixer();
  std::string Query(const char* text);
  void Sleep(int ms);
  LayoutRect* RectForLocked(int32_t kind);
  std::string QrCardLineFor(const WallSettings& s) const;
  std::string ResolvePhotoWith(const WallSettings& s, const std::string& reference) const;
  void FillQrPromptsWith(const WallSettings& s, OverlayFrame& frame) const;
  void FeaturedHold(OverlayFrame& f);
  std::string LanAddress();
  // Takes the server's claim when no other process holds it (poll thread).
  void ClaimServer();
  void LetServerGo();
  // Stops what serves and starts the wall on the port; the QR, the poll and
  // the booth follow it.
  void MoveServer(uint16_t port);
  // The network mode and port layout.ini names now; false without a
  // readable file.
  bool LayoutNet(int& mode, int& port) const;

  // Parameter word of the declared button.
  int32_t paramWord_ = 0;

  // Settings of layout.ini, the loaded-key set and the file's stamp (frame lock).
  WallSettings set_;
  LoadedKeys keys_;
  long long layoutStamp_ = 0;

  // Renderer (render thread).
  OverlayMetal* renderer_ = nullptr;
  bool rendererReady_ = false;

  // Poll thread.
  std::thread pollThread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> ended_{true};
  std::mutex startMu_;  // one start of the poll thread at a time

  // Frame lock and what it guards.
  mutable std::mutex frameMu_;
  OverlayFrame shared_;
  std::string deckTitle_[4], deckArtist_[4];
  std::string nowTitle_, nowArtist_;
  bool twitchCheck_ = false;
  int32_t outW_ = 0, outH_ = 0;
  int32_t drag_ = kNone;
  bool edgeRight_ = false, edgeBottom_ = false, edgeLeft_ = false, edgeTop_ = false;
  float grabX_ = 0, grabY_ = 0;

  mutable std::mutex addressMu_;  // the booth address, written by host and poll threads
  char boothAddress_[64] = {0};

  // Job lock and what it guards.
  mutable std::mutex jobMu_;
  std::vector<std::string> jobs_;
  std::vector<VdjVerifyIn> verifyIn_;
  std::vector<VdjVerifyOut> verifyOut_;
  int32_t acks_ = 0;
  double level3_ = 0, level4_ = 0;

  // Poll loop (poll thread).
  bool firstPush_ = false;
  double lastRepost_ = -100000.0;
  bool restartLatch_ = false;
  bool owner_ = false;  // holds the server's claim (poll thread)
  // Set by the restart notification (on its listener thread); outlives this
  // object for a handler still running.
  std::shared_ptr<std::atomic<bool>> restartAsked_ = std::make_shared<std::atomic<bool>>(false);
  int restartObserver_ = 0;
  std::string lastSearch_;
  std::string lastNowKey_;
  std::string lastDecksPosted_;
  double lastDecksAt_ = 0;
  std::string lastSettingsBody_;
  std::string lastAcceptedBody_;  // never cleared to force a re-post: what the server holds from us
  bool settingsRefused_ = false;
  bool settingsReadOnce_ = false;  // GET /api/settings answered once since the start
  double settingsRevRead_ = -1;    // settingsRev of that last answer
  double lastSettingsFail_ = -1e9;  // when a read last failed

  // Frame assembly (render thread).
  std::string heldId_, heldType_, heldName_, heldText_, heldPhoto_, heldReacts_;
  FeaturedClock heldClock_;
  float heldHold_ = 7.0f;
  double lastSongRead_ = 0;
  std::string logoTested_;
  double logoTestedAt_ = 0;
  bool logoReadable_ = false;
  std::string lanAddress_ = "127.0.0.1";
  double lanLookedUpAt_ = 0;
  double lastIdleLevelRead_ = 0;
  double lastDeckRead_ = 0;
};

// Texts and helpers of the poll loop and the frame assembly, plain functions.
// A text made safe inside a JSON string literal.
std::string JsonEscape(const std::string& text);
// A guest's requested song cleaned for the host's search box ("" for none).
std::string CleanSearchText(const std::string& request);
// The search job script for a cleaned text.
std::string SearchJobScript(const std::string& cleaned);
// The file is readable, 32 bytes to 8 MiB, and starts like a JPEG, PNG or WebP.
bool FileLooksLikeImage(const std::string& path);
// Path of a file in the plug-in bundle's brand folder, or "".
std::string BundleBrandFile(const char* name);
// Path of plugin-mark.png in the data folder (made on first need), or null.
const char* PluginListIcon();
// The host's restore script for a remembered video mixer state.
std::string VideoRestoreScript(bool link, bool autoFade, bool fadeToBlack, double position);
