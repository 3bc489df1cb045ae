#pragma once
// A server-switched queue of prompts the scripts fill (text, repeat count,
// result code, waiting time). While the server has the feature on, the
// selected entry's waiting time counts down each frame, a script function is
// asked every 300 s for a new result code of the entry's text, and derived
// flags go to the scripts through Changed. After three selected entries
// with a failure code (-1098 or 1097) it stops for the rest of the run.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::script {
class LuaFunctionRef;
}

namespace kestrel::session {

struct PromptEntry {
  std::string text;
  int32_t count = 0;
  float seconds = 0;
  int64_t code = 0;
};

class TimedPromptQueue final : public Singleton<TimedPromptQueue>, public net::LobbyHandlerSet {
 public:
  static constexpr int kSwitchTag = 145;
  static constexpr int kAckTag = 1125;
  static constexpr int64_t kReadyCode = 1099;
  static constexpr float kPollInterval = 300.0f;
  /// The script table and its three functions.
  static constexpr const char* kScriptTable = "PromptQueue";
  static constexpr const char* kSpareFunction = "OnPromptSelected";
  static constexpr const char* kNotifyFunction = "OnPromptNotify";
  static constexpr const char* kPollFunction = "PollPromptCode";

  /// Fetches the three script functions; any error is logged and leaves all three unset.
  void BindScriptFunctions();
  /// Clears the queue and the current entry (the failure count and the stop stay), then the 145 listener.
  void Subscribe();
  /// Drops the script functions and the listener.
  void Unsubscribe();
  /// Off until the server answers, then request 145.
  void Request();
  /// Request 1125.
  static void SendAck();

  void Enqueue(const std::string& text, int32_t count, int32_t code, float seconds);
  void ClearEntries() { entries_.clear(); }
  /// Selects the head entry (it stays queued); none clears the selection.
  void TakeHead();
  /// One repetition of the selected entry used.
  void ConsumeOne();
  void SetPollEnabled(bool enabled) { pollEnabled_ = enabled; }
  bool IsTimerDone() const { return remaining_ == 0; }
  bool IsCodeReady() const { return currentCode_ == kReadyCode; }
  /// Per frame with the frame's delta time.
  void Tick();
  void Tick(float delta);

  const std::string& GetCurrentText() const { return currentText_; }
  float GetRemaining() const { return remaining_; }
  int64_t GetCurrentCode() const { return currentCode_; }
  bool GetTimerDone() const { return timerDone_; }
  bool GetCodeReady() const { return codeReady_; }
  bool GetCanAct() const { return canAct_; }
  int32_t GetCurrentCount() const { return currentCount_; }
  bool IsEnabled() const { return enabled_; }
  bool IsStopped() const { return stopped_; }
  int GetFailureCount() const { return failureCount_; }
  float GetPollCountdown() const { return pollCountdown_; }
  const std::vector<PromptEntry>& Entries() const { return entries_; }
  /// The failures forgotten and the stop lifted, as in a new run (tests).
  void ResetFailures() {
    failureCount_ = 0;
    stopped_ = false;
  }

  /// Assigned by the scripts: Changed after every publish; the second is only cleared here.
  std::function<void()> Changed;
  std::function<void()> SecondCallback;

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<TimedPromptQueue>;
  TimedPromptQueue() : LobbyHandlerSet({kSwitchTag}) {}
  void Notify();
  void Publish();
  void Poll();

  std::vector<PromptEntry> entries_;
  std::string currentText_;
  float remaining_ = -1;
  int64_t currentCode_ = 0;
  bool timerDone_ = false;
  bool codeReady_ = false;
  bool canAct_ = false;
  int32_t currentCount_ = 0;
  bool enabled_ = false;
  std::shared_ptr<script::LuaFunctionRef> notifyFn_, spareFn_, pollFn_;
  float pollCountdown_ = kPollInterval;
  bool pollEnabled_ = false;
  int failureCount_ = 0;
  bool stopped_ = false;
};

}  // namespace kestrel::session
