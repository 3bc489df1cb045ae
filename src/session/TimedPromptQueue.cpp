/*
 * Runs one selected prompt at a time from a queue. Request asks the server for the feature, and
 * its answer sets enabled_, which gates Tick, Notify and Publish. TakeHead copies the head entry
 * into the current values, Tick counts its wait down and polls the script for a code, and Publish
 * derives the flags and calls Changed. BindScriptFunctions has to succeed before notices or polls
 * reach a script.
 */
#include "session/TimedPromptQueue.h"

#include <algorithm>
#include <exception>

#include "core/Log.h"
#include "engine/Time.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaHost.h"
#include "script/LuaRefs.h"

namespace kestrel::session {

namespace {
constexpr int64_t kFailureA = -1098;
constexpr int64_t kFailureB = 1097;
}  // namespace

void TimedPromptQueue::BindScriptFunctions() {
  try {
    std::shared_ptr<script::LuaTableRef> table = script::LuaHost::GetInstance().GetTable(kScriptTable);
    // Thrown so that a missing table ends in the same catch as a failed lookup, which also drops
    // functions bound earlier.
    if (!table || table->IsNull()) throw std::runtime_error(std::string("no script table ") + kScriptTable);
    auto spare = table->GetFunction(kSpareFunction);
    auto notify = table->GetFunction(kNotifyFunction);
    auto poll = table->GetFunction(kPollFunction);
    spareFn_ = std::move(spare);
    notifyFn_ = std::move(notify);
    pollFn_ = std::move(poll);
  } catch (const std::exception& e) {
    spareFn_ = notifyFn_ = pollFn_ = nullptr;
    Log::Error(std::string("Timed prompts: the script functions are not bound: ") + e.what());
  }
}

void TimedPromptQueue::Subscribe() {
  currentCount_ = 0;
  Changed = nullptr;
  SecondCallback = nullptr;
  // -1 means no wait is running; 0 would make IsTimerDone report an elapsed one.
  remaining_ = -1;
  currentCode_ = 0;
  timerDone_ = false;
  entries_.clear();
  pollEnabled_ = false;
  stopped_ = false;
  enabled_ = false;
  AddLobbyHandlers();
}

void TimedPromptQueue::Unsubscribe() {
  spareFn_ = notifyFn_ = pollFn_ = nullptr;
  RemoveLobbyHandlers();
}

void TimedPromptQueue::Request() {
  enabled_ = false;
  net::NetSend::Send(kSwitchTag, std::make_shared<net::Lobby145Request>(), true);
}

void TimedPromptQueue::SendAck() { net::NetSend::Send(kAckTag, std::make_shared<net::Lobby1125Request>(), true); }

void TimedPromptQueue::OnLobbyMessage(int, net::TaggedMessage& message) {
  auto* response = dynamic_cast<net::Lobby145Response*>(&message);
  // An answer with a nonzero field 0 leaves enabled_ as it was, which after Request is off.
  if (!response || response->GetField0() != 0) return;
  enabled_ = response->GetField1();
  if (enabled_) Notify();
}

void TimedPromptQueue::Enqueue(const std::string& text, int32_t count, int32_t code, float seconds) {
  // PromptEntry declares seconds before code, the reverse of the parameters here.
  entries_.push_back({text, count, seconds, code});
}

void TimedPromptQueue::Notify() {
  if (!enabled_ || !notifyFn_ || notifyFn_->IsNull()) return;
  try {
    notifyFn_->Call({});
  } catch (const std::exception& e) {
    Log::Error(std::string("Timed prompts: the notice function failed: ") + e.what());
  }
}

void TimedPromptQueue::Publish() {
  if (!enabled_) return;
  // The exact comparison with 0 works because Tick clamps an elapsed wait to 0. With remaining 0,
  // code 1099 and count 2 the prompt can act; with count 0 it cannot.
  timerDone_ = remaining_ == 0;
  codeReady_ = currentCode_ == kReadyCode;
  canAct_ = timerDone_ && codeReady_ && currentCount_ > 0;
  if (!Changed) return;
  // Publish also runs from the per-frame step, where a failing script callback must not stop the frame.
  try {
    Changed();
  } catch (const std::exception& e) {
    Log::Error(std::string("Timed prompts: the change callback failed: ") + e.what());
  }
}

void TimedPromptQueue::TakeHead() {
  if (!entries_.empty()) {
    const PromptEntry& head = entries_.front();
    currentText_ = head.text;
    remaining_ = head.seconds;
    currentCount_ = head.count;
    currentCode_ = head.code;
    // Counts selections, not entries: taking the same failed head three times gives 3, which
    // passes the limit of 2 below.
    if (head.code == kFailureA || head.code == kFailureB) ++failureCount_;
  } else {
    currentText_.clear();
    currentCount_ = 0;
    remaining_ = -1;
    currentCode_ = 0;
  }
  stopped_ = stopped_ || failureCount_ > 2;
  Publish();
}

void TimedPromptQueue::ConsumeOne() {
  timerDone_ = false;
  // The wait is not restarted for the next repetition; only TakeHead loads a new one.
  remaining_ = -1;
  currentCount_ = std::max(0, currentCount_ - 1);
  currentCode_ = 0;
  Notify();
}

void TimedPromptQueue::Tick() { Tick(engine::Time::deltaTime()); }

void TimedPromptQueue::Tick(float delta) {
  if (!enabled_ || stopped_ || currentText_.empty() || currentCount_ <= 0) return;
  if (remaining_ > 0) {
    remaining_ -= delta;
    if (remaining_ <= 0) {
      // With 0.01 s left and a 0.016 s frame the result is -0.006, set to 0 here. The test above
      // then fails on later frames, so the notice is given once per wait.
      remaining_ = 0;
      Notify();
    }
  }
  if (pollEnabled_ && currentCode_ != kReadyCode && pollCountdown_ > 0) {
    pollCountdown_ -= delta;
    if (pollCountdown_ <= 0) {
      // Without this restart the countdown would stay at or below 0 and the test above would end
      // polling after the first call.
      pollCountdown_ = kPollInterval;
      Poll();
    }
  }
}

void TimedPromptQueue::Poll() {
  if (!pollFn_ || pollFn_->IsNull()) return;
  script::LuaArgs results;
  try {
    results = pollFn_->Call({script::LuaValue(currentText_)});
  } catch (const std::exception& e) {
    Log::Error(std::string("Timed prompts: the poll function failed: ") + e.what());
    return;
  }
  if (results.empty()) return;
  if (!results[0].IsInteger()) {
    Log::Error("Timed prompts: the poll gave " + results[0].Describe() + ", not a 64-bit integer; the code stays");
    return;
  }
  const int64_t code = results[0].AsInteger();
  // Written to the queued head too, so that taking it again does not bring back the old code. A
  // failure code found by a poll is counted only at that next TakeHead.
  if (!entries_.empty()) entries_.front().code = code;
  currentCode_ = code;
  Publish();
}

}  // namespace kestrel::session
