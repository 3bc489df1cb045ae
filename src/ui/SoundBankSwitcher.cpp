/*
 * Init registers a listener that feeds announced names to SwitchBank, and Release removes it with
 * the same callback object. The stored name and id change together.
 */
#include "ui/SoundBankSwitcher.h"

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Coroutine.h"
#include "ui/AudioHelper.h"

namespace kestrel::ui {

namespace {
engine::Routine Listen(const Callback<std::string>& listener) {
  co_yield nullptr;
  EventMessenger::AddListener(EventIds::At(SoundBankSwitcher::kBankEventIndex), listener);
}
}  // namespace

SoundBankSwitcher::SoundBankSwitcher() : listener_([this](std::string name) { SwitchBank(name); }) {}

engine::EnumeratorPtr SoundBankSwitcher::Init() { return Listen(listener_).Share(); }

void SoundBankSwitcher::Release() { EventMessenger::RemoveListener(EventIds::At(kBankEventIndex), listener_); }

void SoundBankSwitcher::SwitchBank(const std::string& name) {
  if (!name_.empty()) {
    if (name == name_) return;
    AudioHelper::UnloadBank(id_);
  }
  // Cleared before loading, so a failed load leaves no current bank and announcing the same name
  // again makes another attempt instead of returning early.
  name_.clear();
  id_ = 0;
  if (name.empty()) return;
  uint32_t id = 0;
  const int result = AudioHelper::LoadBank(name, -1, &id);
  if (result == AudioHelper::kBankLoaded || result == AudioHelper::kBankAlreadyLoaded) {
    name_ = name;
    id_ = id;
  }
}

}  // namespace kestrel::ui
