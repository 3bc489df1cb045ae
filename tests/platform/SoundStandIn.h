#pragma once
// A fresh sound engine stand-in installed for the life of a test fixture.

#include <memory>

#include "platform/SoundEngine.h"

namespace kestrel::platform::testing {

struct ScopedSoundStandIn {
  std::shared_ptr<SoundEngineStandIn> standIn = std::make_shared<SoundEngineStandIn>();
  ScopedSoundStandIn() { SoundEngine::Install(standIn); }
  ~ScopedSoundStandIn() { SoundEngine::Install(nullptr); }
  ScopedSoundStandIn(const ScopedSoundStandIn&) = delete;
  ScopedSoundStandIn& operator=(const ScopedSoundStandIn&) = delete;
};

}  // namespace kestrel::platform::testing
