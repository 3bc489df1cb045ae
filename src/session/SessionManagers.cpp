/*
 * Holds the sound settings' start and refresh, and a process-wide ordered list of named reset
 * steps. Steps are kept in the order of their first Add and RunAll calls them in that order.
 */
#include "session/SessionManagers.h"

namespace kestrel::session {

namespace {
std::vector<std::pair<std::string, std::function<void()>>>& Steps() {
  static auto* steps = new std::vector<std::pair<std::string, std::function<void()>>>();
  return *steps;
}
}  // namespace

void SoundSettingsManager::Init(std::vector<float> volumes, int soundByte) {
  volumes_ = std::move(volumes);
  soundByte_ = soundByte;
  // Set before Refresh, which does nothing until this flag is true.
  initialized_ = true;
  Refresh();
}

void SoundSettingsManager::Refresh() {
  if (initialized_) ++applied_;
}

void SessionResetSteps::Add(std::string name, std::function<void()> step) {
  for (auto& [n, s] : Steps()) {
    if (n == name) {
      // Replaced in place, so the order holds: re-adding B to A, B, C still runs it second.
      s = std::move(step);
      return;
    }
  }
  Steps().emplace_back(std::move(name), std::move(step));
}

void SessionResetSteps::RunAll() {
  const auto steps = Steps();  // a step may add steps
  for (const auto& [name, step] : steps) {
    // Calling an empty std::function throws, so an empty step is passed over.
    if (step) step();
  }
}

size_t SessionResetSteps::Count() { return Steps().size(); }
void SessionResetSteps::Clear() { Steps().clear(); }

}  // namespace kestrel::session
