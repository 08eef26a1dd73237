#pragma once
// One snapshot of everything the venue TV shows, filled from the local wall
// server's /api/display reply and completed by the render thread.
#include <cstdint>
#include <string>
#include <vector>

// Fractions of the output width and height, origin top left, y downwards.
struct LayoutRect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 1.0f;
  float h = 1.0f;
};

// Accent colours packed as ARGB (alpha in bits 24-31).
struct OverlayColors {
  uint32_t shoutout = 0xFFFF7A18u;  // 255, 122, 24
  uint32_t request = 0xFFA855F7u;   // 168, 85, 247
  uint32_t photo = 0xFFF472B6u;     // 244, 114, 182
  uint32_t venue = 0xFFFF4B1Fu;     // 255, 75, 31
};

// One entry of the chat feed.
struct ChatMsg {
  std::string id;
  std::string kind;
  std::string name;
  std::string text;
  std::string photo;
  std::string reactions;
  std::string color;
  bool hot = false;

  ChatMsg() = default;
  ChatMsg(const ChatMsg&) = default;
  ChatMsg(ChatMsg&&) noexcept = default;
  ChatMsg& operator=(const ChatMsg&) = default;
  ChatMsg& operator=(ChatMsg&&) noexcept = default;
  ~ChatMsg() = default;
};

// One vote option.
struct VoteBar {
  std::string id;
  std::string label;
  int32_t votes = 0;
  uint32_t argb = 0xFFFF7A18u;
};

struct OverlayFrame {
  // One caption line pair offered with the QR code.
  struct QrPrompt {
    std::wstring lineA;
    std::wstring lineB;
    int32_t featureMask = 0;
    bool on = true;
  };

  std::vector<ChatMsg> feed;
  std::string featuredId;
  std::string type;
  std::string name;
  std::string text;
  std::string photo;
  std::string joinUrl;
  // Shown on the join card in place of the QR code when the wall has no join
  // address to offer: a headline line, a line feed, then the explanation.
  std::string joinNotice;
  std::string qrCardLine;
  std::string logoPath;
  std::string reactions;
  std::string color;
  bool hot = false;
  float featuredAge = 0.0f;
  float duration = 7.0f;
  float opacity = 1.0f;
  float pulse = 1.0f;
  std::string theme = "club";
  bool showQr = true;
  float textScale = 1.0f;
  bool qrCaptionHidden = false;
  bool showReactCard = false;
  bool showTippersCard = false;
  bool allowMessages = true;
  bool allowRequests = true;
  bool allowPhotos = true;
  bool allowReactions = true;
  bool tipEnabled = false;
  std::vector<QrPrompt> qrPrompts;
  bool heroZoom = true;
  bool photoFocus = true;
  bool heroTimer = true;
  bool wordFx = false;
  bool tipFx = true;
  bool venueFx = true;
  bool editLayout = false;
  bool dragging = false;
  bool voteActive = false;
  bool voteClosed = false;
  std::string voteTitle;
  std::string votePhoto;
  float voteRemain = 0.0f;
  float voteDuration = 60.0f;
  float voteClosedFor = 0.0f;
  std::vector<VoteBar> voteBars;
  bool gameActive = false;
  std::string gameKind;
  std::string gamePhase;
  int32_t gameNumber = 0;
  std::string gameTitle;
  std::string gameHeadline;
  std::string gameSub;
  float gameRemain = 0.0f;
  float gameDuration = 20.0f;
  std::string gamePacked;
  std::string gamePhoto;
  int32_t gamePlayers = 0;
  std::string lookWord;
  bool quiet = false;
  LayoutRect chatRect;
  LayoutRect qrRect;
  LayoutRect heroRect;
  LayoutRect reactRect;
  LayoutRect tippersRect;
  OverlayColors colors;

  OverlayFrame() = default;
  OverlayFrame(const OverlayFrame&) = default;
  // Moves leave the source valid with empty strings and vectors.
  OverlayFrame(OverlayFrame&&) noexcept = default;
  OverlayFrame& operator=(const OverlayFrame&) = default;
  OverlayFrame& operator=(OverlayFrame&&) noexcept = default;
  ~OverlayFrame() = default;
};

// Reactions text of the first feed entry with this id that has any; "" when
// the id is empty or no entry carries reactions.
std::string ReactsFromFeed(const OverlayFrame& frame, const std::string& id);
