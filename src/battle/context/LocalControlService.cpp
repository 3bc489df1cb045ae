#include "battle/context/LocalControlService.h"

#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"

namespace kestrel::battle {

namespace {
std::function<void(int)>& Handler() {
  static std::function<void(int)> handler;
  return handler;
}
const Callback<int>& Listener() {
  static const Callback<int> listener([](int value) {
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
  EventMessenger::AddListener<int>(EventIds::At(kEventIndex), Listener());
  Listening() = true;
}

void LocalControlService::End() {
  if (!Listening()) return;
  EventMessenger::RemoveListener<int>(EventIds::At(kEventIndex), Listener());
  Listening() = false;
}

bool LocalControlService::IsListening() { return Listening(); }

void LocalControlService::SetHandler(std::function<void(int)> handler) { Handler() = std::move(handler); }

}  // namespace kestrel::battle
