/*
 * Ties both components' lifetimes to the sound engine: Awake registers the game object under its
 * instance id and OnDestroy removes that id. Each call goes to whichever engine is installed at
 * that moment.
 */
#include "platform/SoundComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "platform/SoundEngine.h"

namespace kestrel::platform {

int64_t SoundEmitter::EmitterId() const { return gameObject()->GetInstanceID(); }

// Passes ids, not objects, with the emitter first; swapping them would still compile, as both are
// plain 64-bit integers.
void SoundEmitter::AddListener(const SoundListener& listener) {
  SoundEngine::Get().AddListener(EmitterId(), listener.ListenerId());
}

void SoundEmitter::Awake() { SoundEngine::Get().RegisterEmitter(EmitterId(), gameObject()->name()); }
void SoundEmitter::OnDestroy() { SoundEngine::Get().UnregisterEmitter(EmitterId()); }

int64_t SoundListener::ListenerId() const { return gameObject()->GetInstanceID(); }

// A listener is a game object of the sound engine like an emitter.
void SoundListener::Awake() { SoundEngine::Get().RegisterEmitter(ListenerId(), gameObject()->name()); }
void SoundListener::OnDestroy() { SoundEngine::Get().UnregisterEmitter(ListenerId()); }

void RegisterSoundComponents() {
  engine::ComponentRegistry::Register<SoundEmitter>("SoundEmitter");
  engine::ComponentRegistry::Register<SoundListener>("SoundListener");
}

}  // namespace kestrel::platform
