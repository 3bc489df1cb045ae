/*
 * Bridges one messenger event to a replaceable function, with the subscription, its flag and the
 * function held in statics shared by the whole process.
 */
#include "battle/context/LocalControlService.h"

#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"

namespace kestrel::battle {

namespace {
std::function<void(float)>& Handler() {
  static std::function<void(float)> handler;
  return handler;
}
// One static callback, so End removes the very object that Begin added.
const Callback<float>& Listener() {
  static const Callback<float> listener([](float value) {
    // Looked up at each event, so SetHandler takes effect without subscribing again.
    if (Handler()) Handler()(value);
  });
  return listener;
}
bool& Listening() {
  static bool listening = false;
  return listening;
}
}  // namespace

void LocalControlService::Begin() {
  if (Listening()) return;
  EventMessenger::AddListener<float>(EventIds::At(kEventIndex), Listener());
  Listening() = true;
}

void LocalControlService::End() {
  if (!Listening()) return;
  EventMessenger::RemoveListener<float>(EventIds::At(kEventIndex), Listener());
  Listening() = false;
}

bool LocalControlService::IsListening() { return Listening(); }

// Independent of Begin and End: the function outlasts a battle until replaced.
void LocalControlService::SetHandler(std::function<void(float)> handler) { Handler() = std::move(handler); }

}  // namespace kestrel::battle
