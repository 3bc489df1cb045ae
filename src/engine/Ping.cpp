/*
 * Asks the shared responder once, when a ping is made, and afterwards only compares the stored
 * answer with the elapsed real time, so a new responder leaves existing pings alone.
 */
#include "engine/Ping.h"

#include "engine/Time.h"

namespace kestrel::engine {

namespace {
Ping::Responder& CurrentResponder() {
  static Ping::Responder responder;
  return responder;
}
}  // namespace

Ping::Ping(std::string address) : address_(std::move(address)), start_(Time::realtimeSinceStartupAsDouble()) {
  if (CurrentResponder()) answerMs_ = CurrentResponder()(address_);
  // A negative answer counts as an immediate one.
  if (answerMs_ && *answerMs_ < 0) answerMs_ = 0;
}

bool Ping::isDone() const {
  return answerMs_ && (Time::realtimeSinceStartupAsDouble() - start_) * 1000.0 >= *answerMs_;
}

int Ping::time() const { return isDone() ? *answerMs_ : -1; }

void Ping::SetResponder(Responder responder) { CurrentResponder() = std::move(responder); }

}  // namespace kestrel::engine
