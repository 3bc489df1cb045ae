/*
 * Forwards the sound calls to the one installed port, a raw pointer held in a function-local
 * static that the methods share. The port is not owned here, so it must outlive its installation:
 * replace it or install null before destroying it.
 */
#include "battle/ports/Sounds.h"

namespace kestrel::battle {

namespace {
// Hands out a reference to the pointer, so that Install can assign through it while the other
// methods just read it.
SoundPort*& SoundSlot() {
  static SoundPort* port = nullptr;
  return port;
}
}  // namespace

void Sounds::Install(SoundPort* port) { SoundSlot() = port; }

uint32_t Sounds::PostEvent(std::string_view name, const engine::Ref<engine::GameObject>& emitter) {
  SoundPort* port = SoundSlot();
  return port ? port->PostEvent(name, emitter) : 0;
}

uint32_t Sounds::PostEventById(uint32_t eventId, const engine::Ref<engine::GameObject>& emitter) {
  SoundPort* port = SoundSlot();
  return port ? port->PostEventById(eventId, emitter) : 0;
}

uint32_t Sounds::PostInterfaceEvent(std::string_view name) {
  SoundPort* port = SoundSlot();
  return port ? port->PostInterfaceEvent(name) : 0;
}

int Sounds::SetSwitch(uint32_t groupId, uint32_t stateId, const engine::Ref<engine::GameObject>& emitter) {
  SoundPort* port = SoundSlot();
  return port ? port->SetSwitch(groupId, stateId, emitter) : 0;
}

int Sounds::SetObjectRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& object) {
  SoundPort* port = SoundSlot();
  return port ? port->SetObjectRtpcValue(parameterId, value, object) : 0;
}

int Sounds::SetRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& emitter) {
  SoundPort* port = SoundSlot();
  return port ? port->SetRtpcValue(parameterId, value, emitter) : 0;
}

void Sounds::StopPlayingId(uint32_t playingId) {
  if (SoundPort* port = SoundSlot()) port->StopPlayingId(playingId);
}

int Sounds::LoadBank(std::string_view bankName, int memoryPool, uint32_t* bankId) {
  if (SoundPort* port = SoundSlot()) return port->LoadBank(bankName, memoryPool, bankId);
  // With no port the load still reports success, so the id is written too and a caller that goes
  // on to use it does not read an uninitialised variable.
  if (bankId) *bankId = 0;
  return kBankLoaded;
}

int Sounds::UnloadBank(uint32_t bankId) {
  SoundPort* port = SoundSlot();
  return port ? port->UnloadBank(bankId) : 0;
}

// A missing port counts as sound off, the same answer as a port whose switch is off.
bool Sounds::SoundOn() {
  SoundPort* port = SoundSlot();
  return port && port->SoundOn();
}

}  // namespace kestrel::battle
