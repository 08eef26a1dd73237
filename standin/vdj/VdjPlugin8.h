// The video-effect host interface, version 8, as the wall plug-in and our
// host program use it: identifier records, result codes, the host's callback
// objects, the records the plug-in fills, and the plug-in's interfaces.
// Written for this project; slot order of the interfaces is fixed because the
// host reaches the plug-in only through them.
#pragma once

#include <cstdint>
#include <cstring>

using HRESULT = std::int32_t;

// Result codes.
inline constexpr HRESULT kVdjOk = 0;
inline constexpr HRESULT kVdjNotImplemented = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT kVdjFail = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT kVdjNoClass = static_cast<HRESULT>(0xFFFFFFFFu);

// Identifier record as the host passes it. The first field is 64 bits wide;
// records are compared whole (padding included), so callers zero-fill them.
struct VdjGuid {
  std::uint64_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};

// Plug-in class id ED8A8D87-F4F9-4DCD-BD24-291412E93B60.
VdjGuid VdjPluginClassId();
// Video-effect interface id BF1876AA-3CBD-404A-BEAB-5F8B51E390C0.
VdjGuid VdjVideoFxInterfaceId();
// Whole-record comparison (all bytes of the record).
bool VdjGuidEqual(const VdjGuid& a, const VdjGuid& b);
// Text form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (for logs).
void VdjGuidText(const VdjGuid& g, char out[40]);

// Flags of the plug-in information record.
inline constexpr std::uint32_t kVdjFlagMouseCallbacks = 0x10;  // host offers mouse events
inline constexpr std::uint32_t kVdjFlagOverlay = 0x40000;       // video effect drawn over the output

// Engine kind asked of GetDevice for the Metal render command encoder.
inline constexpr int kVdjVideoEngineMetal = 5;

// Parameter types of DeclareParameter.
inline constexpr int kVdjParamButton = 0;

// Host callbacks, set by the host before OnLoad.
class IVdjHostCallbacks8 {
 public:
  // Binds a parameter word to a control the host shows for the effect.
  virtual HRESULT DeclareParameter(void* parameter, int type, int id, const char* name,
                                   const char* shortName, float defaultValue) = 0;
  // Runs a script text; negative means failure.
  virtual HRESULT SendCommand(const char* script) = 0;
  // Asks a script for a number.
  virtual HRESULT GetInfo(const char* script, double* result) = 0;
  // Asks a script for a text; writes a C string of at most size - 1 bytes.
  virtual HRESULT GetStringInfo(const char* script, char* result, int size) = 0;

 protected:
  ~IVdjHostCallbacks8() = default;
};

// Video callbacks, held by the video-effect base.
class IVdjVideoCallbacks8 {
 public:
  // For engine kind 5: the render command encoder of the current video frame.
  virtual HRESULT GetDevice(int engine, void** device) = 0;

 protected:
  ~IVdjVideoCallbacks8() = default;
};

class IVdjVideoMouseCallbacks8;

// Plug-in information record, filled by OnGetPluginInfo.
struct TVdjPluginInfo8 {
  const char* name;
  const char* author;
  const char* description;
  const char* version;
  const char* bitmap;  // path of a PNG file, or null
  std::uint32_t flags;  // on entry: what the host offers
  IVdjVideoMouseCallbacks8* mouse;  // receives the mouse interface when accepted
};

// Custom user-interface record, filled by OnGetUserInterface.
struct TVdjPluginInterface8 {
  int kind;  // 2: a native window
  void* data;
  void* extra;
  int size;
  void* window;
};

// Base interface of every plug-in. Slot order matters.
class IVdjPlugin8 {
 public:
  virtual HRESULT OnLoad() { return kVdjOk; }
  virtual HRESULT OnGetPluginInfo(TVdjPluginInfo8* info) {
    (void)info;
    return kVdjNotImplemented;
  }
  virtual HRESULT Release() {
    delete this;
    return kVdjOk;
  }
  virtual ~IVdjPlugin8() = default;
  virtual HRESULT OnParameter(int id) {
    (void)id;
    return kVdjOk;
  }
  virtual HRESULT OnGetParameterString(int id, char* out, int size) {
    (void)id;
    (void)out;
    (void)size;
    return kVdjNotImplemented;
  }
  virtual HRESULT OnGetUserInterface(TVdjPluginInterface8* ui) {
    (void)ui;
    return kVdjNotImplemented;
  }

  IVdjHostCallbacks8* host = nullptr;  // set by the host before OnLoad
};

// Video effect: called for every video frame while switched on.
class IVdjPluginVideoFx8 : public IVdjPlugin8 {
 public:
  virtual HRESULT OnStart() { return kVdjOk; }
  virtual HRESULT OnStop() { return kVdjOk; }
  virtual HRESULT OnDraw() { return kVdjNotImplemented; }
  virtual HRESULT OnDeviceInit() { return kVdjOk; }
  virtual HRESULT OnDeviceClose() { return kVdjOk; }
  virtual HRESULT OnAudioSamples(float* buffer, int frames) {
    (void)buffer;
    (void)frames;
    return kVdjNotImplemented;
  }

  IVdjVideoCallbacks8* video = nullptr;  // set by the host before OnLoad
  int outputWidth = 0;                   // output size in pixels, kept by the host
  int outputHeight = 0;
  double songPosBeats = 0;               // song position in beats, kept by the host
};

// Mouse events over the video output, in output pixels.
class IVdjVideoMouseCallbacks8 {
 public:
  virtual bool OnMouseMove(int x, int y, int buttons, int keys) = 0;
  virtual bool OnMouseDown(int x, int y, int buttons, int keys) = 0;
  virtual bool OnMouseUp(int x, int y, int buttons, int keys) = 0;
  virtual void OnKey(const char* text, int code, int modifiers, int scan, int repeat) = 0;

 protected:
  ~IVdjVideoMouseCallbacks8() = default;
};

inline constexpr int kVdjMousePrimary = 1;

// The factory entry every plug-in exports by name.
extern "C" {
typedef HRESULT (*VdjFactoryEntry)(const VdjGuid* classId, const VdjGuid* interfaceId, void** object);
}
