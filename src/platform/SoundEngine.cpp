#include "platform/SoundEngine.h"

#include <algorithm>

#include "engine/Player.h"
#include "platform/SoundBankPlatform.h"

namespace kestrel::platform {

namespace {
// The stand-in's journals keep the latest entries only: a per-frame post or parameter over a long run
// would otherwise grow without bound.
constexpr size_t kJournalLimit = 65536;

template <typename T>
void Journal(std::vector<T>& journal, T entry) {
  journal.push_back(std::move(entry));
  if (journal.size() > kJournalLimit) journal.erase(journal.begin(), journal.begin() + kJournalLimit / 4);
}
}  // namespace

uint32_t SoundIdFromName(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char ch : name) {
    // The unsigned cast keeps bytes above 127 from being sign-extended, which would flip the
    // hash's upper bits in the xor.
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    // Multiplying before the xor is what makes this FNV-1; the other order is FNV-1a and gives
    // different ids. "A" and "a" both give 0x050c5d7e, and an empty name gives the start value.
    hash *= 16777619u;
    hash ^= c;
  }
  return hash;
}

uint32_t SoundEngineStandIn::PostEvent(uint32_t eventId, int64_t emitterId) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t playing = nextPlayingId_++;
  // After the counter wraps, 0 is skipped because PostEvent's callers read it as "could not
  // start".
  if (nextPlayingId_ == 0) nextPlayingId_ = 1;
  Journal(posted_, PostedSoundEvent{eventId, emitterId, playing});
  return playing;
}

int SoundEngineStandIn::LoadBank(std::string_view bankName, uint32_t* bankId) {
  std::lock_guard<std::mutex> lock(mutex_);
  bankLoads_.emplace_back(bankName);
  // Cleared first, so a load that fails leaves 0 in the caller's id.
  if (bankId) *bankId = 0;
  // Checked before the loaded list, so a name set to fail answers its code even when the bank is
  // loaded, and the bank stays listed.
  if (auto f = failing_.find(bankName); f != failing_.end()) return f->second;
  if (bankId) *bankId = SoundIdFromName(bankName);
  if (std::find(banks_.begin(), banks_.end(), bankName) != banks_.end()) return kBankAlreadyLoaded;
  banks_.emplace_back(bankName);
  return kBankLoaded;
}

bool SoundEngineStandIn::UnloadBank(uint32_t bankId) {
  std::lock_guard<std::mutex> lock(mutex_);
  bankUnloads_.push_back(bankId);
  auto it = std::find_if(banks_.begin(), banks_.end(),
                         [&](const std::string& name) { return SoundIdFromName(name) == bankId; });
  if (it == banks_.end()) return false;
  banks_.erase(it);
  return true;
}

int SoundEngineStandIn::LoadBankById(uint32_t bankId) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the id is known here, so the bank is listed under a made-up name such as "#42". The test
  // below also accepts a bank loaded by name whose hash is this id.
  const std::string name = "#" + std::to_string(bankId);
  bankLoads_.push_back(name);
  auto same = [&](const std::string& n) { return n == name || SoundIdFromName(n) == bankId; };
  if (std::find_if(banks_.begin(), banks_.end(), same) != banks_.end()) return kBankAlreadyLoaded;
  banks_.push_back(name);
  return kBankLoaded;
}

// The return value only says that the load started; a failure code from LoadBank reaches the
// caller through `done`. LoadBank must run before the lock is taken, as it locks the same mutex.
int SoundEngineStandIn::LoadBankAsync(std::string_view bankName, std::function<void(int)> done) {
  engine::Player::AddFrameService(&SoundEngine::PumpCallbacks);
  const int result = LoadBank(bankName, nullptr);
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back({std::move(done), result});
  return kBankLoaded;
}

void SoundEngineStandIn::DispatchCallbacks() {
  std::vector<PendingLoad> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping empties the queue in one step, so each callback is handed out once.
    due.swap(pending_);
  }
  // Outside the lock: a callback may load again (reported the frame after).
  for (PendingLoad& p : due) {
    if (p.done) p.done(p.result);
  }
}

int SoundEngineStandIn::pendingCallbacks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(pending_.size());
}

void SoundEngineStandIn::StopAllOnObject(int64_t emitterId) {
  std::lock_guard<std::mutex> lock(mutex_);
  Journal(stoppedObjects_, emitterId);
}

std::vector<int64_t> SoundEngineStandIn::stoppedObjects() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stoppedObjects_;
}

// Earlier settings stay in the list rather than being overwritten; SwitchOf depends on this order.
void SoundEngineStandIn::SetSwitch(uint32_t groupId, uint32_t stateId, int64_t emitterId) {
  std::lock_guard<std::mutex> lock(mutex_);
  switches_.push_back({groupId, stateId, emitterId});
}

void SoundEngineStandIn::SetRtpcValue(uint32_t parameterId, float value, std::optional<int64_t> emitterId) {
  std::lock_guard<std::mutex> lock(mutex_);
  Journal(parameters_, ParameterSetting{parameterId, value, emitterId});
}

std::optional<uint32_t> SoundEngineStandIn::SwitchOf(uint32_t groupId, int64_t emitterId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Searches from the newest entry: after states 1 and then 2 for the same group and emitter, the
  // answer is 2.
  for (auto it = switches_.rbegin(); it != switches_.rend(); ++it)
    if (it->groupId == groupId && it->emitterId == emitterId) return it->stateId;
  return std::nullopt;
}

void SoundEngineStandIn::FailBank(std::string_view bankName, int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (code == 0)
    failing_.erase(std::string(bankName));
  else
    failing_[std::string(bankName)] = code;
}

// A repeated registration keeps the one entry, so a single UnregisterEmitter removes it. The name
// is ignored here.
void SoundEngineStandIn::RegisterEmitter(int64_t emitterId, std::string_view) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(emitters_.begin(), emitters_.end(), emitterId) == emitters_.end()) emitters_.push_back(emitterId);
}

// Listener pairs that mention the emitter are kept.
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

void SoundEngineStandIn::StopPlaying(uint32_t playingId) {
  std::lock_guard<std::mutex> lock(mutex_);
  Journal(stopped_, playingId);
}

std::vector<uint32_t> SoundEngineStandIn::stopped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

std::vector<PostedSoundEvent> SoundEngineStandIn::posted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return posted_;
}
std::vector<std::string> SoundEngineStandIn::banks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return banks_;
}
std::vector<std::string> SoundEngineStandIn::bankLoads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bankLoads_;
}
std::vector<uint32_t> SoundEngineStandIn::bankUnloads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bankUnloads_;
}
std::vector<SwitchSetting> SoundEngineStandIn::switches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return switches_;
}
std::vector<ParameterSetting> SoundEngineStandIn::parameters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return parameters_;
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
// Queued load callbacks are dropped without being called, and forced failures are lifted. The
// playing id counter runs on, so ids given before and after a Clear stay distinct until it wraps.
void SoundEngineStandIn::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.clear();
  banks_.clear();
  bankLoads_.clear();
  bankUnloads_.clear();
  stopped_.clear();
  switches_.clear();
  parameters_.clear();
  failing_.clear();
  emitters_.clear();
  listeners_.clear();
  stoppedObjects_.clear();
  pending_.clear();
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

// Returns a shared pointer, so the caller's engine stays alive even if Install replaces it
// meanwhile.
std::shared_ptr<ISoundEngine> SoundEngine::Shared() {
  std::lock_guard<std::mutex> lock(I().mutex);
  return I().engine;
}

// The temporary pointer ends with this call; the reference stays valid only while the engine is
// installed or held elsewhere. StandIn's pointer follows the same rule.
ISoundEngine& SoundEngine::Get() { return *Shared(); }

void SoundEngine::Install(std::shared_ptr<ISoundEngine> engine) {
  std::lock_guard<std::mutex> lock(I().mutex);
  I().engine = engine ? std::move(engine) : std::make_shared<SoundEngineStandIn>();
}

// Looks the engine up on each run, so after an Install the new engine's callbacks are served
// without registering again.
void SoundEngine::PumpCallbacks() { Get().DispatchCallbacks(); }

SoundEngineStandIn* SoundEngine::StandIn() { return dynamic_cast<SoundEngineStandIn*>(Shared().get()); }

std::string SoundEngineStandIn::bankFolder() const { return SoundBankPlatform::FolderName(); }

}  // namespace kestrel::platform
