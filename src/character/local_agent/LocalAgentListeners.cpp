#include "character/local_agent/LocalCharacterAgent.h"

#include <string>

#include "character/core/Character.h"
#include "character/local_agent/SensorListener.h"
#include "core/Log.h"

namespace kestrel::character {

void LocalCharacterAgent::NotifyAttached() {
  // The character's entries name their slots by index, so the slots are as many as its component slots.
  if (const Character* c = GetCharacterRef(); c && sensorListeners_.empty()) sensorListeners_.resize(c->GetComponentCount());
  CharacterAgent::NotifyAttached();
}

SensorListener* LocalCharacterAgent::GetSensorListener(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= sensorListeners_.size()) return nullptr;
  return sensorListeners_[static_cast<size_t>(index)].get();
}

SensorListener* LocalCharacterAgent::StoreListener(int32_t index, std::unique_ptr<SensorListener> listener) {
  if (index < 0 || static_cast<size_t>(index) >= sensorListeners_.size()) {
    Log::ErrorFormat("LocalCharacterAgent: listener index {0} outside the {1} slots", index, sensorListeners_.size());
    if (listener) listener->Release();
    return nullptr;
  }
  auto& slot = sensorListeners_[static_cast<size_t>(index)];
  if (slot) slot->Release();
  slot = std::move(listener);
  return slot.get();
}

void LocalCharacterAgent::RegisterInChannel(int32_t index, IChannelRequester* requester) {
  if (index < 0 || index > kLastPanelSlot || !requester) return;
  AddChannelRequester(index, requester);
}

void LocalCharacterAgent::SetOnChannel(int channel, IChannelRequester* requester, bool on) {
  if (on)
    channels_.Add(requester, channel);
  else
    channels_.Remove(requester, channel);
}

void LocalCharacterAgent::UpdateListeners() {
  // By index: a tick may store a listener into a later slot.
  for (size_t i = 0; i < sensorListeners_.size(); ++i) {
    if (SensorListener* listener = sensorListeners_[i].get()) listener->Tick();
  }
}

}  // namespace kestrel::character
