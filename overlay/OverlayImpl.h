// The renderer state behind OverlayMetal: device objects, the fourteen card
// texture slots, the hand-over between render thread and painter thread, and
// the working state of every painter. Everything below the hand-over group is
// touched by the painter thread only (and by Close once the painter has ended).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "overlay/Canvas.h"
#include "overlay/DrawTypes.h"
#include "overlay/GpuTex.h"
#include "overlay/OverlayMetal.h"
#include "overlay/PhotoLoader.h"
#include "plugin/frame/OverlayFrame.h"
#include "standin/metal/Metal.h"

// Where one message was placed on the feed card (feed canvas pixels).
struct ChatSlot {
  std::string id;
  Box box;
  bool painted = false;  // false for the landing slot (reserved, not painted)
};

// Where one photo quad goes (card canvas pixels).
struct PhotoSlot {
  std::string path;  // the message's photo reference as the frame carries it
  Box box;
};

// The rectangle of a hot message inside a card canvas.
struct HotBox {
  float x = 0, y = 0, w = 0, h = 0;
};

// One decoded photo of the photo cache.
struct TavroPhoto {
  std::shared_ptr<mtl::Texture> tex;
  int w = 0;
  int h = 0;
  uint64_t sz = 0;     // file size when decoded
  double mtime = 0;    // modification time when decoded, seconds since 1970
  double lastUse = 0;  // NowSec of the last lookup (for bounding the cache)
};

// One spark of the vote card (vote-card canvas pixels).
struct VoteSpark {
  float x = 0, y = 0, vx = 0, vy = 0, size = 0, age = 0, life = 0;
  uint8_t r = 0, g = 0, b = 0;
};

struct OverlayMetal::Impl {
  Impl();
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // ---- device objects --------------------------------------------------
  std::shared_ptr<mtl::Device> device;
  std::shared_ptr<mtl::Device> failedDevice;  // never retried
  std::shared_ptr<mtl::Library> library;
  std::shared_ptr<mtl::RenderPipelineState> colorPipe;  // vs_main + fs_color
  std::shared_ptr<mtl::RenderPipelineState> texPipe;    // vs_main + fs_tex
  std::shared_ptr<mtl::SamplerState> sampler;           // linear, clamp to edge
  bool ready = false;

  // ---- card texture slots ----------------------------------------------
  GpuTex chatTex;       // chat feed
  GpuTex chatTopTex;    // layer over the chat feed (reaction chips)
  GpuTex qrTex;         // join card with the QR code
  GpuTex wifiTex;       // Wi-Fi banner
  GpuTex heroTex;       // featured message
  GpuTex heroTopTex;    // layer over the featured message
  GpuTex gameTex;       // game card
  GpuTex voteTex;       // vote card
  GpuTex voteSparkTex;  // vote card sparks
  GpuTex fxTex;         // full-size effect layer
  GpuTex reactTex;      // live reactions card
  GpuTex tippersTex;    // top tippers card
  GpuTex chatBurstTex;  // fire burst over hot chat messages
  GpuTex heroBurstTex;  // fire burst over a hot featured message

  // ---- painter hand-over -----------------------------------------------
  std::mutex postLock;  // guards stop, hasPending, pending, postW, postH, postAt
  std::condition_variable postCv;
  std::thread painter;
  bool stop = false;
  bool hasPending = false;
  OverlayFrame pending;
  int postW = 0;
  int postH = 0;
  double postAt = 0;  // steady-clock seconds of the last stored post

  std::mutex publishLock;  // guards published, paintedW, paintedH
  std::shared_ptr<const DrawList> published;
  int paintedW = 0;
  int paintedH = 0;

  // Something on screen moves between frames: the painter repaints every
  // 33 ms while set. Cleared by DrawAll at the start of each paint.
  bool animating = false;

  // ---- show effects (particles) ----------------------------------------
  struct FxBit {
    float x = 0, y = 0;    // centre, effect-layer pixels
    float vx = 0, vy = 0;  // pixels per second
    float angle = 0;       // radians
    float spin = 0;        // radians per second
    float w = 0, h = 0;
    float life = 0;        // seconds left
    float life0 = 0;       // life at spawn
    uint8_t r = 0, g = 0, b = 0;
    int kind = 0;          // 0 to 49
    int variant = 0;
  };
  std::vector<FxBit> fx;  // living particles in spawn order (at most 641)
  std::string fxKey;      // the show that is running
  float fxAcc[32] = {};   // spawn accumulators, one per slot
  int fxFired[32] = {};   // fired-once flags, one per slot

  // ---- frame composer --------------------------------------------------
  double lastStep = 0;        // steady seconds of the previous effect step
  float voteSplit = 0;        // eased share of the featured box for the vote
  double wheelTickMs = 0;     // last forced repaint of a spinning wheel
  float bingoRemain = -1;     // last gameRemain anchoring the bingo bar
  double bingoDeadlineMs = 0; // when the bingo results bar reaches 0
  Canvas fxCanvas;            // the effect layer, reused while its size holds
  InkRect fxInk;              // where fxCanvas may hold pixels that are not zero
  Canvas burstCanvas[2];      // the fire bursts of the feed [0] and the featured card [1]
  std::vector<InkRect> burstInk[2];  // where each may hold pixels that are not zero

  // ---- join card and Wi-Fi banner --------------------------------------
  int qrSlide = 0;
  float qrSlideAlpha = 1.0f;
  std::wstring qrLineA = L"JOIN THE FREE VENUE WI-FI";
  std::wstring qrLineB = L"Then scan this code";
  Box wifiBox;                 // join-card canvas pixels
  std::string wifiFont = "Helvetica Neue";
  int wifiRgb = 0xFFFFFF;

  // ---- vote card -------------------------------------------------------
  std::string voteIdentity;
  float voteFill4[4] = {};
  float voteFlash4[4] = {};
  int voteLast4[4] = {-1, -1, -1, -1};
  double voteEndAt = 0;      // NowSec when the vote ended; 0 while it runs
  float voteSinceEnd = 0;
  bool voteAnimating = false;
  std::vector<VoteSpark> voteSparks;

  // ---- chat feed -------------------------------------------------------
  std::vector<ChatSlot> chatSlots;
  std::vector<PhotoSlot> chatPhotos;
  std::vector<HotBox> chatHot;
  bool chatTopOn = false;
  double chatBurstAt = 0;
  // Resolved file path to decoded photo.
  std::unordered_map<std::string, std::shared_ptr<TavroPhoto>> photoCache;
  // Files that did not decode, with the size and time they had then: not
  // tried again until the file changes.
  std::unordered_map<std::string, std::pair<uint64_t, double>> photoFailed;
  uint64_t photoArrivals = 0;  // decodes the loader has finished so far (with or without a photo)
  bool chatPhotoWait = false;  // the feed card was painted while a photo of it was decoding

  // ---- featured card ---------------------------------------------------
  std::vector<PhotoSlot> heroPhotos;
  bool heroPhotoWait = false;  // the featured card was painted while its photo was decoding
  bool heroTopOn = false;
  double heroBurstAt = 0;

  // ---- TV game painters ------------------------------------------------
  // Game clock bar, written by the raffle and open-the-box screens, drawn
  // (its moving fill) by the composer.
  bool clockShown = false;
  bool clockHold = false;          // frozen
  double clockHeldMs = 0;          // remaining ms while frozen
  double clockDeadlineMs = 0;      // epoch ms when the clock reaches 0 (also the place countdown's end)
  double clockTotalMs = 0;
  float clockRect[4] = {};         // x, y, w, h as fractions of the game card
  // The place countdown's anchor: the server's seconds left at the last
  // re-anchoring; -1 when there is none.
  float clockAnchorSec = -1.0f;

  // Open-the-box phase memory.
  std::string boxPhase;
  double boxPhaseAtMs = 0;

  // Race betting state: eased share per lane 1..8 and the time of the last
  // step; zeroed by the composer whenever the phase is not "bets".
  float betBars[8] = {};
  double betClockMs = 0;

  // Place game pins.
  struct PlacePinEase {
    double lat = 0;
    double lon = 0;
    bool set = false;
  };
  std::unordered_map<std::string, PlacePinEase> pinEases;  // max load factor 1.0
  double pinClockMs = 0;

  // Touch games' step slide.
  struct TouchSlideState {
    bool has = false;
    std::string key;
    double start = 0;       // epoch ms; 0: no slide
    double duration = 500.0;
    // (from, to) pairs in cell units.
    float leftFrom = 4, leftTo = 4;      // left paddle row
    float rightFrom = 4, rightTo = 4;    // right paddle row
    float ballXFrom = 6, ballXTo = 6;    // ball column
    float ballYFrom = 5, ballYTo = 5;    // ball row
    float padFrom = 4, padTo = 4;        // breakout paddle column
    float foodXFrom = 0, foodXTo = 0;
    float foodYFrom = 0, foodYTo = 0;
    std::vector<std::pair<float, float>> fromCells;
    std::vector<std::pair<float, float>> toCells;
  };
  TouchSlideState TouchSlide;

  // ---- photo decoding (last: stopped first) ----------------------------
  PhotoLoader photoLoader;
};
