/*
 * Turns the battle-start message into one list of asset requests, has Tick load it in a single
 * pass and reports the progress. Begin has to come first, since a Tick without a list marks the
 * preload done with nothing loaded.
 */
#include "session/BattlePreloader.h"

namespace kestrel::session {

void BattlePreloader::Begin(const BattleLoadDescription& description) {
  list_ = std::make_unique<PreloadList>();
  done_ = false;
  const net::BattleMessage1006Fields& start = description.Start;
  ConfigAssetPreloader::PreloadMapBanks(*list_, static_cast<int32_t>(start.Field2.Value()));
  ConfigAssetPreloader::PreloadSetup(*list_, static_cast<int32_t>(start.Field4.Value()));
}

void BattlePreloader::Tick() {
  if (done_) return;
  if (list_) list_->LoadPending();
  done_ = true;
}

float BattlePreloader::GetProgress() const {
  if (done_) return 1.0f;
  return list_ ? list_->GetProgress() : 0.0f;
}

void BattlePreloader::Release() {
  if (list_) list_->Clear();
  list_.reset();
}

}  // namespace kestrel::session
