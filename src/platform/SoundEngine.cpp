#include "platform/SoundEngine.h"

#include <algorithm>

namespace kestrel::platform {

uint32_t SoundIdFromName(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    hash *= 16777619u;
    hash ^= c;
  }
  return hash;
}

uint32_t SoundEngineStandIn::PostEvent(uint32_t eventId, int64_t emitterId) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t playing = nextPlayingId_++;
  if (nextPlayingId_ == 0) nextPlayingId_ = 1;
  posted_.push_back({eventId, emitterId, playing});
  return playing;
}

bool SoundEngineStandIn::LoadBank(std::string_view bankName) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(banks_.begin(), banks_.end(), bankName) != banks_.end()) return false;
  banks_.emplace_back(bankName);
  return true;
}

bool SoundEngineStandIn::UnloadBank(std::string_view bankName) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find(banks_.begin(), banks_.end(), bankName);
  if (it == banks_.end()) return false;
  banks_.erase(it);
  return true;
}

void SoundEngineStandIn::RegisterEmitter(int64_t emitterId, std::string_view) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(emitters_.begin(), emitters_.end(), emitterId) == emitters_.end()) emitters_.push_back(emitterId);
}

void SoundEngineStandIn::UnregisterEmitter(int64_t emitterId) {
  std::lock_guard<std::mutex> lock(mutex_);
  emitters_.erase(std::remove(emitters_.begin(), emitters_.end(), emitterId), emitters_.end());
}

void SoundEngineStandIn::AddListener(int64_t emitterId, int64_t listenerId) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::pair<int64_t, int64_t> pair{emitterId, listenerId};
  if (std::find(listeners_.begin(), listeners_.end(), pair) == listeners_.end()) listeners_.push_back(pair);
}

void SoundEngineStandIn::StopAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++stopAll_;
}

std::vector<PostedSoundEvent> SoundEngineStandIn::posted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return posted_;
}
std::vector<std::string> SoundEngineStandIn::banks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return banks_;
}
std::vector<int64_t> SoundEngineStandIn::emitters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return emitters_;
}
std::vector<std::pair<int64_t, int64_t>> SoundEngineStandIn::listeners() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return listeners_;
}
int SoundEngineStandIn::stopAllCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopAll_;
}
void SoundEngineStandIn::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.clear();
  banks_.clear();
  emitters_.clear();
  listeners_.clear();
  stopAll_ = 0;
}

namespace {
struct Installed {
  std::mutex mutex;
  std::shared_ptr<ISoundEngine> engine = std::make_shared<SoundEngineStandIn>();
};
Installed& I() {
  static auto* i = new Installed();  // outlives static destructors
  return *i;
}
}  // namespace

std::shared_ptr<ISoundEngine> SoundEngine::Shared() {
  std::lock_guard<std::mutex> lock(I().mutex);
  return I().engine;
}

ISoundEngine& SoundEngine::Get() { return *Shared(); }

void SoundEngine::Install(std::shared_ptr<ISoundEngine> engine) {
  std::lock_guard<std::mutex> lock(I().mutex);
  I().engine = engine ? std::move(engine) : std::make_shared<SoundEngineStandIn>();
}

SoundEngineStandIn* SoundEngine::StandIn() { return dynamic_cast<SoundEngineStandIn*>(Shared().get()); }

}  // namespace kestrel::platform
