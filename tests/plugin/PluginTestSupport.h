#pragma once
// Helpers of the plug-in tests: a temporary home folder, a scripted host that
// answers script texts and logs commands, and a scripted HTTP server on
// loopback that records every request.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "standin/vdj/VdjPlugin8.h"

// HOME points at a fresh temporary folder for the life of the object.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  const std::string& Path() const { return path_; }
  std::string DataDir() const { return path_ + "/Library/Application Support/TAVRO/video-wall"; }
  void WriteData(const std::string& rel, const std::string& text) const;
  std::string ReadData(const std::string& rel) const;

 private:
  std::string path_;
  std::string oldHome_;
  bool hadHome_ = false;
};

// Waits until the process clock of the platform layer has passed seconds
// (rate limits count from its start).
void WaitClockPast(double seconds);

// Waits until pred holds or ms passed on a steady clock; pred's last answer.
bool WaitUntil(const std::function<bool()>& pred, int ms = 10000);

void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);

// A host whose script answers come from tables; every command is logged.
class ScriptedHost : public IVdjHostCallbacks8 {
 public:
  HRESULT DeclareParameter(void* parameter, int type, int id, const char* name, const char* shortName,
                           float defaultValue) override;
  HRESULT SendCommand(const char* script) override;
  HRESULT GetInfo(const char* script, double* result) override;
  HRESULT GetStringInfo(const char* script, char* result, int size) override;

  std::map<std::string, double> numbers;       // GetInfo answers; missing: failure
  std::map<std::string, std::string> strings;  // GetStringInfo answers; missing: failure
  std::vector<std::string> commands;           // SendCommand texts, in order
  std::vector<std::string> asked;              // every GetInfo/GetStringInfo text
  // Reacts to a command (for example a job that stops deck 1).
  std::function<void(const std::string&)> onCommand;
  struct Declared {
    int type, id;
    std::string name, shortName;
    float def;
    void* word;
  };
  std::vector<Declared> declared;
};

struct HttpRequestSeen {
  std::string method;
  std::string path;
  std::string body;
};

struct HttpAnswer {
  int status = 200;
  std::string body = "{}";
};

// HTTP/1.1 server on 127.0.0.1 with one answer function; connections close
// after each reply.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::function<HttpAnswer(const HttpRequestSeen&)> answer);
  ~ScriptedServer();
  uint16_t Port() const { return port_; }
  std::vector<HttpRequestSeen> Requests() const;
  std::vector<std::string> Paths() const;
  void Clear();

 private:
  void Serve();
  std::function<HttpAnswer(const HttpRequestSeen&)> answer_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<HttpRequestSeen> seen_;
};
