// A video effect that stands for a plug-in whose painter is caught in a long
// text layout: once it has drawn, the call named by TAVRO_STUCK_IN ("draw" or
// "close") does not return until the file TAVRO_STUCK_RELEASE exists (or
// 60 s have passed). TAVRO_STUCK_MARK names a file made when it gets stuck.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "standin/vdj/VdjPlugin8.h"

namespace {

bool Named(const char* call) {
  const char* in = std::getenv("TAVRO_STUCK_IN");
  return in && std::strcmp(in, call) == 0;
}

void HoldUntilReleased() {
  if (const char* mark = std::getenv("TAVRO_STUCK_MARK")) {
    if (std::FILE* f = std::fopen(mark, "w")) std::fclose(f);
  }
  const char* release = std::getenv("TAVRO_STUCK_RELEASE");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    if (release && ::access(release, F_OK) == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class StuckEffect : public IVdjPluginVideoFx8 {
 public:
  HRESULT OnGetPluginInfo(TVdjPluginInfo8* info) override {
    info->name = "Stuck effect";
    info->flags = kVdjFlagOverlay;
    return kVdjOk;
  }
  HRESULT OnDraw() override {
    if (Named("draw")) HoldUntilReleased();
    drawn_ = true;
    return kVdjOk;
  }
  HRESULT OnDeviceClose() override {
    if (drawn_ && Named("close")) HoldUntilReleased();
    return kVdjOk;
  }

 private:
  bool drawn_ = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const VdjGuid*, const VdjGuid*,
                                                                          void** object) {
  if (!object) return kVdjNoClass;
  *object = static_cast<IVdjPluginVideoFx8*>(new StuckEffect());
  return kVdjOk;
}
