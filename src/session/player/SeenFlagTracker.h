#pragma once
// Ids that are flagged and ids the player has seen; a flagged id not yet seen
// is new, and the number of new ids is one badge. The server keeps the seen
// ids as one 64-bit mask per group of 64 ids (group g holds 64(g-1)+1 to
// 64g, bit i the id 64(g-1)+i+1) under a prefixed key; marking an id seen
// raises SeenChanged with its group and mask, which PlayerDataHandlers sends
// with request 111. The badge tree is reached through AppHooks. Main
// thread only.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::session {

class SeenFlagTracker final : public Singleton<SeenFlagTracker> {
 public:
  static constexpr const char* kSeenKeyPrefix = "SeenGroup";
  /// Registered and unregistered only.
  static constexpr const char* kBadgePathA = "Collection";
  /// Counts the new ids.
  static constexpr const char* kBadgePathB = "Collection.New";

  /// A (group or key text, mask) pair as the server stores it.
  using Pair = std::pair<std::string, int64_t>;

  static void RegisterBadges();
  /// Unregisters both paths and forgets every id.
  void Reset();
  /// Adds the group's flagged ids, then updates the badge. A group text that
  /// is not a decimal number raises engine::FormatError.
  void SetFlaggedGroup(const std::string& group, int64_t mask);
  /// Flagged becomes the pairs' ids (none for null), then the badge. A group
  /// text that is not a number raises engine::FormatError; the pairs before it stay.
  void ResetFlagged(const std::vector<Pair>* pairs);
  /// The pairs whose key has the seen prefix; a key whose rest is not a
  /// number ends the walk without a badge update. Null or empty does nothing.
  void LoadSeen(const std::vector<Pair>* pairs);
  bool IsFlagged(int32_t id) const { return flagged_.count(id) != 0; }
  bool IsNew(int32_t id) const { return IsFlagged(id) && !seen_.count(id); }
  int32_t CountNew() const;
  /// A flagged id not yet seen becomes seen: SeenChanged(group, mask), then the badge.
  void MarkSeen(int32_t id);

  const std::set<int32_t>& Seen() const { return seen_; }
  const std::set<int32_t>& Flagged() const { return flagged_; }

  Callback<int32_t, int64_t> SeenChanged;

 private:
  friend class Singleton<SeenFlagTracker>;
  SeenFlagTracker() = default;
  /// A group below 1, or one whose ids do not fit 32 bits, is logged and skipped.
  static void AddGroup(std::set<int32_t>& target, int64_t group, int64_t mask);
  static int32_t StrictGroup(const std::string& text);
  void UpdateBadge() const;

  std::set<int32_t> seen_;
  std::set<int32_t> flagged_;
};

/// Tag 130 (one player value) and the seen groups' upload.
class PlayerDataHandlers final : public Singleton<PlayerDataHandlers>, public net::LobbyHandlerSet {
 public:
  /// The 130 listener, the badges, the seen-group listener.
  void Subscribe();
  /// The seen-group listener off, the tracker reset, the 130 listener off.
  void Unsubscribe();
  /// Request 111 with the group's key and mask (queued until the lobby can send).
  static void SaveSeenGroup(int32_t group, int64_t mask);

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<PlayerDataHandlers>;
  PlayerDataHandlers();
  Callback<int32_t, int64_t> saveSeen_;
};

}  // namespace kestrel::session
