#pragma once
// The lobby's leaderboards: the scripts hand the two kinds of ranking reply
// (tags 107 and 132) to RankingService, which turns each into a page (its
// entries and the player's own entry, computed here when the server did not
// send it) and stores it in RankingStore under its kind and a packed key of
// ranking type and sub id. The scripts read pages back and redraw on the
// store's change event. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"

namespace kestrel::net {
class Lobby107Response;
class Lobby132Response;
class LobbyRecord012;
}  // namespace kestrel::net

namespace kestrel::app {

struct RankingKinds {
  static constexpr int kFirst = 1;   ///< pages of tag 107
  static constexpr int kSecond = 2;  ///< pages of tag 132
  static constexpr int kThird = 3;
};

struct RankingKey {
  /// (b << 32) | a, with a taken as unsigned 32 bits.
  static int64_t Pack(int32_t a, int32_t b) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(b)) << 32) | static_cast<uint32_t>(a));
  }
};

struct RankingEntry {
  int64_t value1 = 0, value2 = 0, value3 = 0;
  std::string name;
  int32_t rank = -1;
  int64_t score = 0;
  int64_t extraA = 0, extraB = 0;
  int32_t playerId = 0;
};

struct RankingPage {
  std::vector<RankingEntry> entries;
  std::optional<RankingEntry> own;
  int64_t key = 0;
  /// Server time in seconds after which the scripts ask again.
  int64_t expiresAt = 0;
  int GetCount() const { return static_cast<int>(entries.size()); }
};

class RankingStore final : public Singleton<RankingStore> {
 public:
  /// The page under the kind and Pack(type, subId), or null.
  std::shared_ptr<RankingPage> Get(int kind, int32_t type, int32_t subId) const;
  /// Replaces the page of the same key under the kind and raises the change
  /// event with (kind, type, sub id); a null page is ignored.
  void Set(int kind, std::shared_ptr<RankingPage> page);
  /// Every change listener goes, then every page.
  void Clear();

  void AddChangedListener(const Callback<int, int, int>& listener) { changed_ = changed_ + listener; }
  void RemoveChangedListener(const Callback<int, int, int>& listener) { changed_ = changed_ - listener; }
  const std::map<int, std::map<int64_t, std::shared_ptr<RankingPage>>>& GetPages() const { return pages_; }

 private:
  friend class Singleton<RankingStore>;
  RankingStore() = default;
  Callback<int, int, int> changed_;
  std::map<int, std::map<int64_t, std::shared_ptr<RankingPage>>> pages_;
};

class RankingService final : public Singleton<RankingService> {
 public:
  static constexpr int64_t kPageLifetime = 30;

  /// Builds a page of the reply and stores it under kind 1.
  void StoreKind1Reply(const net::Lobby107Response& reply);
  /// Builds a page sorted by score (highest first, ranks from 1) and stores it under kind 2.
  void StoreKind2Reply(const net::Lobby132Response& reply);
  void AddLobbyHandlers() {}
  void RemoveLobbyHandlers() { RankingStore::GetInstance().Clear(); }

  /// A new empty page; null (logged) for type 3 without a positive sub id.
  static std::shared_ptr<RankingPage> NewPage(int32_t type, int32_t subId);
  /// The entry of a record; null (logged) when its player id is not decimal text.
  static std::optional<RankingEntry> EntryFromRecord(const net::LobbyRecord012& record, int32_t rank);
  /// The player's own entry from the player's data; null (logged) for a type outside 1 to 4.
  static std::optional<RankingEntry> OwnEntry(int32_t type, int32_t subId);

 private:
  friend class Singleton<RankingService>;
  RankingService() = default;
};

}  // namespace kestrel::app
