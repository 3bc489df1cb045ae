/*
 * Turns ranking replies into pages and keeps them by kind and by a key packed from type and sub
 * id. A reply handler makes the page first, fills it from the records, adds the player's own entry
 * and hands it to the store, which then tells its listeners. Kind 1 takes its ranks from the
 * reply, while kind 2 sorts by score and numbers the entries itself. Where a reply brings no own
 * record, the entry is built from the local player data.
 */
#include "app/session/Ranking.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "app/session/SessionNames.h"
#include "core/NumericCast.h"
#include "session/ServerTime.h"
#include "config/ConfigTables.h"
#include "config/tables/CosmeticRules.h"
#include "config/tables/appearance_tables.gen.h"
#include "core/Log.h"
#include "net/lobby/lobby.gen.h"
#include "session/PlayerData.h"
#include "battle/match/OwnedItemIds.h"

namespace kestrel::app {

namespace {

constexpr int32_t kPerSubIdType = 3;

// A key that is absent counts as 0, so a player without that statistic still gets an entry.
int64_t At(const session::PlayerData::Section& section, int key) {
  auto it = section.find(key);
  return it == section.end() ? 0 : it->second;
}

// The sub id sits in the upper 32 bits and the type in the lower ones: key 0x500000003 is sub id
// 5, type 3. The shift is done unsigned so that no sign bit is drawn in.
int32_t SubIdOf(int64_t key) { return static_cast<int32_t>(static_cast<uint64_t>(key) >> 32); }
int32_t TypeOf(int64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(key))); }

// The owned cosmetic items, not the characters: those are no skin items.
void CountCosmetics(RankingEntry& entry) {
  const config::CosmeticSummary summary = config::SummarizeCosmetics(
      battle::OwnedItemIds::GetInstance().Get(), config::ConfigTables::GetSkinItemTable().get());
  entry.score = summary.Total;
  entry.value1 = summary.Appearance;
  entry.value2 = summary.Items;
  entry.value3 = summary.Loadout;
}

}  // namespace

// Returns null for an unknown kind or key. The page's expiry time is not looked at here.
std::shared_ptr<RankingPage> RankingStore::Get(int kind, int32_t type, int32_t subId) const {
  auto pages = pages_.find(kind);
  if (pages == pages_.end()) return nullptr;
  auto page = pages->second.find(RankingKey::Pack(type, subId));
  return page == pages->second.end() ? nullptr : page->second;
}

void RankingStore::Set(int kind, std::shared_ptr<RankingPage> page) {
  if (!page) return;
  // Read before the move below, which leaves `page` empty.
  const int64_t key = page->key;
  pages_[kind][key] = std::move(page);
  // Raised after the page is stored, so a listener that calls Get finds the new one.
  changed_(kind, TypeOf(key), SubIdOf(key));
}

void RankingStore::Clear() {
  // Listeners go as well as pages and have to be added again after a clear.
  changed_ = nullptr;
  pages_.clear();
}

std::shared_ptr<RankingPage> RankingService::NewPage(int32_t type, int32_t subId) {
  // Type 3 is kept per sub id, so 0 or less names no ranking. The reply handlers drop the whole
  // reply on the null returned here.
  if (type == kPerSubIdType && subId <= 0) {
    Log::Error("A ranking of type 3 needs a positive sub id, got " + std::to_string(subId));
    return nullptr;
  }
  auto page = std::make_shared<RankingPage>();
  page->key = RankingKey::Pack(type, subId);
  page->expiresAt = session::ServerTime::GetInstance().GetTimestamp() + kPageLifetime;
  return page;
}

std::optional<RankingEntry> RankingService::EntryFromRecord(const net::LobbyRecord012& record, int32_t rank) {
  const std::string& id = record.GetField0();
  RankingEntry entry;
  auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), entry.playerId);
  // The whole text must be a number that fits: "12a" stops before its end, and an empty text or an
  // overflow is refused too.
  if (id.empty() || error != std::errc() || end != id.data() + id.size()) {
    Log::Error("A ranking record's player id is no number: \"" + id + "\"; the record is skipped");
    return std::nullopt;
  }
  // Without the nested record the name and the three values keep their defaults, and the entry
  // still counts.
  if (const auto& nested = record.GetField1()) {
    entry.name = nested->GetField0();
    entry.value1 = nested->GetField1();
    entry.value2 = nested->GetField2();
    entry.value3 = nested->GetField3();
  }
  entry.score = record.GetField2();
  entry.extraA = record.GetField3();
  entry.extraB = record.GetField4();
  entry.rank = rank;
  return entry;
}

// Builds the entry from local data. A missing section leaves its values at their defaults, whereas
// an unknown type gives no entry at all.
std::optional<RankingEntry> RankingService::OwnEntry(int32_t type, int32_t subId) {
  const session::PlayerData& player = session::PlayerData::GetInstance();
  RankingEntry entry;
  entry.playerId = static_cast<int32_t>(player.GetPlayerId());
  entry.name = player.GetName();
  // -1 marks the entry as unranked, since local data holds no rank.
  entry.rank = -1;
  switch (type) {
    case 1:
      entry.score = player.GetValue1();
      entry.value2 = player.GetValue2();
      if (const auto* stats = player.GetSection(SessionNames::kStatisticsSection)) {
        entry.value1 = At(*stats, 1);
        entry.value3 = At(*stats, 5);
      }
      break;
    case 2:
      if (const auto* match = player.GetSection(SessionNames::kMatchStatisticsSection)) {
        // The ratio below is in thousandths: 3 out of 4 gives 750.
        const int64_t played = At(*match, 1);
        const int64_t second = At(*match, 2);
        entry.score = 0;
        entry.extraA = At(*match, 101);
        entry.value1 = played;
        // No matches counted gives 0, not an infinite ratio.
        entry.value2 = second == 0 || played == 0
                           ? 0
                           : SaturatingInt<int64_t>(static_cast<float>(second) / static_cast<float>(played) * 1000.0f);
        entry.value3 = At(*match, 23);
      }
      break;
    case 3:
      if (const auto* record = player.GetSection(SessionNames::kSubStatisticsPrefix + std::to_string(subId))) {
        const int64_t count = At(*record, 3);
        entry.score = At(*record, 1);
        entry.value1 = At(*record, 2);
        entry.value2 = count;
        // Thousandths again, but in whole numbers: a sum of 5 over a count of 3 gives 1666. A
        // count of 0 would divide by zero.
        entry.value3 = count == 0 ? 0 : At(*record, 4) * 1000 / count;
      }
      break;
    case 4:
      CountCosmetics(entry);
      break;
    default:
      Log::Error("Unknown ranking type " + std::to_string(type));
      return std::nullopt;
  }
  return entry;
}

void RankingService::StoreKind1Reply(const net::Lobby107Response& reply) {
  const auto type = static_cast<int32_t>(reply.GetField0());
  const auto subId = static_cast<int32_t>(reply.GetField6());
  std::shared_ptr<RankingPage> page = NewPage(type, subId);
  if (!page) return;
  const auto& ranks = reply.GetField3();
  const auto& records = reply.GetField2();
  for (size_t i = 0; i < records.size(); ++i) {
    // Skipped by index, so the later records keep their own ranks.
    if (!records[i]) continue;
    // A rank list shorter than the records leaves the rest unranked.
    const int32_t rank = i < ranks.size() ? static_cast<int32_t>(ranks[i]) : -1;
    if (auto entry = EntryFromRecord(*records[i], rank)) page->entries.push_back(std::move(*entry));
  }
  // An own record that cannot be read leaves `own` empty; the local entry is used only when the
  // reply has none.
  page->own = reply.GetField5() ? EntryFromRecord(*reply.GetField5(), static_cast<int32_t>(reply.GetField4()))
                                : OwnEntry(type, subId);
  RankingStore::GetInstance().Set(RankingKinds::kFirst, std::move(page));
}

void RankingService::StoreKind2Reply(const net::Lobby132Response& reply) {
  const auto type = static_cast<int32_t>(reply.GetField0());
  const auto subId = static_cast<int32_t>(reply.GetField3());
  std::shared_ptr<RankingPage> page = NewPage(type, subId);
  if (!page) return;
  for (const auto& record : reply.GetField2()) {
    if (!record) continue;
    // The 0 is a placeholder until the sorted order is known.
    if (auto entry = EntryFromRecord(*record, 0)) page->entries.push_back(std::move(*entry));
  }
  // Highest score first. Equal scores keep the reply's order and still get different ranks: 50,
  // 70, 50 becomes ranks 2, 1, 3.
  std::stable_sort(page->entries.begin(), page->entries.end(),
                   [](const RankingEntry& a, const RankingEntry& b) { return a.score > b.score; });
  const auto self = static_cast<int32_t>(session::PlayerData::GetInstance().GetPlayerId());
  for (size_t i = 0; i < page->entries.size(); ++i) {
    RankingEntry& entry = page->entries[i];
    entry.rank = static_cast<int32_t>(i + 1);
    // Copied after the rank is set, so the own entry carries it. The first match is kept.
    if (!page->own && entry.playerId == self) page->own = entry;
  }
  // The player is not among the records, so the local entry with rank -1 is used.
  if (!page->own) page->own = OwnEntry(type, subId);
  RankingStore::GetInstance().Set(RankingKinds::kSecond, std::move(page));
}

}  // namespace kestrel::app
