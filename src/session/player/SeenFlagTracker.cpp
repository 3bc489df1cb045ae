/*
 * Tracks which flagged ids the player has not yet seen, shows their count as a badge and passes
 * newly seen ids on for saving. Masks from outside are unpacked into two id sets, and MarkSeen
 * packs the affected group back into a mask and raises SeenChanged. PlayerDataHandlers listens to
 * that event while subscribed and sends the mask to the server; it also takes the tag 130 answer,
 * which updates one player value. The badge hooks are optional, so each is tested before it is
 * called.
 */
#include "session/player/SeenFlagTracker.h"

#include <limits>
#include <string>

#include "core/DecimalText.h"
#include "core/Log.h"
#include "core/ResultCodeHint.h"
#include "engine/Text.h"
#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "session/PlayerData.h"
#include "session/player/PlayerEntries.h"

namespace kestrel::session {

namespace {
constexpr int kValueTag = 130;
constexpr int kSaveTag = 111;
// The last group whose 64 ids all fit a 32-bit id.
constexpr int64_t kLastGroup = std::numeric_limits<int32_t>::max() / 64;

const AppHooks::ServerDataHooks& Sink() { return AppHooks::ServerData(); }
}  // namespace

void SeenFlagTracker::RegisterBadges() {
  if (!Sink().registerBadge) return;
  Sink().registerBadge(kBadgePathA);
  Sink().registerBadge(kBadgePathB);
}

void SeenFlagTracker::Reset() {
  if (Sink().unregisterBadge) {
    Sink().unregisterBadge(kBadgePathA);
    Sink().unregisterBadge(kBadgePathB);
  }
  seen_.clear();
  flagged_.clear();
}

void SeenFlagTracker::AddGroup(std::set<int32_t>& target, int64_t group, int64_t mask) {
  // The last group allowed is 33554431, whose ids end at 2147483584. The next would end at
  // 2147483648, one more than a 32-bit id can hold.
  if (group < 1 || group > kLastGroup) {
    Log::Error("Seen flags: group " + std::to_string(group) + " has no 32-bit ids; skipped");
    return;
  }
  const int64_t base = 64 * (group - 1);
  // Read as unsigned so that bit 63, which makes the mask negative, counts like the others. For
  // group 2 and mask 5 the base is 64, and bits 0 and 2 add the ids 65 and 67.
  const uint64_t bits = static_cast<uint64_t>(mask);
  for (int i = 0; i < 64; ++i) {
    if (bits & (uint64_t{1} << i)) target.insert(static_cast<int32_t>(base + i + 1));
  }
}

int32_t SeenFlagTracker::StrictGroup(const std::string& text) {
  std::optional<int32_t> group = ParseInt32(text);
  if (!group) throw engine::FormatError("Seen flags: the group \"" + text + "\" is not a decimal number");
  return *group;
}

void SeenFlagTracker::SetFlaggedGroup(const std::string& group, int64_t mask) {
  // Only adds: an id whose bit is now 0 stays flagged until ResetFlagged or Reset.
  AddGroup(flagged_, StrictGroup(group), mask);
  UpdateBadge();
}

void SeenFlagTracker::ResetFlagged(const std::vector<Pair>* pairs) {
  // The old ids go before any text is parsed, so a FormatError leaves them gone and the badge not
  // yet updated.
  flagged_.clear();
  if (pairs) {
    for (const Pair& pair : *pairs) AddGroup(flagged_, StrictGroup(pair.first), pair.second);
  }
  UpdateBadge();
}

void SeenFlagTracker::LoadSeen(const std::vector<Pair>* pairs) {
  if (!pairs || pairs->empty()) return;
  const std::string_view prefix = kSeenKeyPrefix;
  for (const Pair& pair : *pairs) {
    if (pair.first.rfind(prefix, 0) != 0) continue;
    // "SeenGroup2" leaves "2", so a mask of 1 under that key marks id 65 as seen. Ids are added to
    // those already seen, never taken away.
    std::optional<int32_t> group = ParseInt32(std::string_view(pair.first).substr(prefix.size()));
    if (!group) {
      Log::Error("Seen flags: the key \"" + pair.first + "\" has no group number; the rest is not read");
      return;
    }
    AddGroup(seen_, *group, pair.second);
  }
  UpdateBadge();
}

int32_t SeenFlagTracker::CountNew() const {
  int32_t count = 0;
  // Walks the flagged ids only, so a seen id that is not flagged does not lower the count.
  for (int32_t id : flagged_) count += seen_.count(id) ? 0 : 1;
  return count;
}

void SeenFlagTracker::MarkSeen(int32_t id) {
  // Stops repeats from raising the event again. It also ensures the id is at least 1, since
  // flagged ids come from AddGroup, so the division and shift below get no negative number.
  if (!IsNew(id)) return;
  seen_.insert(id);
  const int32_t k = (id - 1) / 64;
  uint64_t mask = 0;
  // The mask is rebuilt from every seen id of the group, because the saved value covers the whole
  // group and not just the new bit. Id 67 gives k = 1 and bit 2; with 65 seen earlier, the event
  // carries group 2 and mask 5.
  for (int32_t s : seen_) {
    if ((s - 1) / 64 == k) mask |= uint64_t{1} << ((s - 1) % 64);
  }
  if (SeenChanged.size() != 0) SeenChanged(k + 1, static_cast<int64_t>(mask));
  UpdateBadge();
}

void SeenFlagTracker::UpdateBadge() const {
  const int32_t n = CountNew();
  if (Sink().setBadge) Sink().setBadge(kBadgePathB, n > 0, n);
}

PlayerDataHandlers::PlayerDataHandlers() : LobbyHandlerSet({kValueTag}), saveSeen_(&PlayerDataHandlers::SaveSeenGroup) {}

void PlayerDataHandlers::Subscribe() {
  AddLobbyHandlers();
  SeenFlagTracker::RegisterBadges();
  SeenFlagTracker& tracker = SeenFlagTracker::GetInstance();
  // Taken off before it is added, so that calling Subscribe twice does not send each mask twice.
  // The callback is kept as a member so that the same one can be removed later.
  tracker.SeenChanged = tracker.SeenChanged - saveSeen_;
  tracker.SeenChanged = tracker.SeenChanged + saveSeen_;
}

void PlayerDataHandlers::Unsubscribe() {
  SeenFlagTracker& tracker = SeenFlagTracker::GetInstance();
  tracker.SeenChanged = tracker.SeenChanged - saveSeen_;
  // Both id sets are emptied here, so they have to be loaded again after the next Subscribe.
  tracker.Reset();
  RemoveLobbyHandlers();
}

void PlayerDataHandlers::SaveSeenGroup(int32_t group, int64_t mask) {
  auto request = std::make_shared<net::Lobby111Request>();
  // Builds the same key that LoadSeen takes apart, so the prefix and the plain decimal group must
  // stay in step there.
  request->SetField0(std::string(SeenFlagTracker::kSeenKeyPrefix) + std::to_string(group));
  request->SetField1(mask);
  net::NetSend::Send(kSaveTag, std::move(request), true);
}

void PlayerDataHandlers::OnLobbyMessage(int, net::TaggedMessage& message) {
  auto* response = dynamic_cast<net::Lobby130Response*>(&message);
  if (!response) {
    Log::Error("Player data: tag 130 expects a Lobby130Response, not " + net::LobbyMessageFactory::NameOf(message));
    return;
  }
  // A result other than 0 is shown to the player and leaves both stored values as they were.
  if (response->GetField0() != 0) {
    ResultCodeHint::Show(static_cast<int>(response->GetField0()));
    return;
  }
  const auto value = static_cast<int32_t>(response->GetField1());
  PlayerData& player = PlayerData::GetInstance();
  // The value is held in two places. PlayerData is set first because PlayerEntry::SetValue11
  // notifies, and its listeners may read either one.
  player.SetValue11(value);
  PlayerEntry::SetValue11(static_cast<int>(player.GetPlayerId()), value);
}

}  // namespace kestrel::session
