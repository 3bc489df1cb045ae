#pragma once
// The sound engine's scene components. A SoundEmitter makes its game object
// an emitter of the sound engine while it lives; a SoundListener is the
// object that hears emitters (the camera or the music prefab). Both are known
// to the sound engine by their game object's instance id.

#include <cstdint>

#include "engine/Behaviour.h"

namespace kestrel::platform {

class SoundListener;

class SoundEmitter final : public engine::Behaviour {
 public:
  int64_t EmitterId() const;
  /// The listener hears what is posted on this emitter.
  void AddListener(const SoundListener& listener);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

class SoundListener final : public engine::Behaviour {
 public:
  int64_t ListenerId() const;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

/// Registers both component types for scene and prefab files.
void RegisterSoundComponents();

}  // namespace kestrel::platform
