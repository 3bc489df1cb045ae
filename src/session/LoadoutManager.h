#pragma once
// Per playable character, the four equipped item slots and, per slot-one
// item, the chosen variant. The server lists every loadout (1121) and single
// slot changes (1123); the client changes a slot (1122) and asks for all
// (1120). A character the server has not listed gets a default loadout from
// its character row. Local changes are made before the server confirms; the
// 1123 push confirms or corrects them. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Object.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::engine {
class GameObject;
}

namespace kestrel::session {

struct CharacterLoadout {
  int32_t characterId = 0;
  int32_t slotOne = 0;
  int32_t slotTwo = 0;
  int32_t slotThree = 0;
  int32_t slotFour = 0;
  /// Item id -> chosen variant id.
  std::map<int32_t, int32_t> variants;

  int32_t GetSlotOneVariant() const { return GetVariant(slotOne); }
  void SetSlotOneVariant(int32_t value) { variants[slotOne] = value; }
  int32_t GetVariant(int32_t itemId) const;
  /// The item is in a slot or is the slot-one variant.
  bool Uses(int32_t itemId) const;
};

class LoadoutManager final : public Singleton<LoadoutManager>, public net::LobbyHandlerSet {
 public:
  void Subscribe() { AddLobbyHandlers(); }
  void Unsubscribe() { RemoveLobbyHandlers(); }
  /// Nothing to forget: the loadouts live for the process.
  void Reset() {}
  static void RequestAll();
  /// Request 1122; for slot 0 with the loadout's slot-one variant.
  void SendChange(int32_t characterId, int32_t slotIndex, int32_t itemId);

  /// The stored loadout, else a default one from the character row; null without a row or a default.
  std::shared_ptr<CharacterLoadout> GetOrCreate(int32_t characterId);
  /// The loadouts that use the item, by character id.
  const std::vector<std::shared_ptr<CharacterLoadout>>& FilterByItem(int32_t itemId);
  /// Puts the item into the slot its tables name and tells the server.
  void Equip(int32_t characterId, int32_t itemId);
  /// The slot-one variant back to 0, told to the server.
  void ResetSlotOneVariant(int32_t characterId);
  /// The first default variant of the item's row; 0 without one.
  static int32_t DefaultVariant(int32_t itemId);
  static void PlayState(const engine::Ref<engine::GameObject>& object, const std::string& state);

  /// 1121: every loadout replaced.
  void ApplyAll(const net::TaggedMessage& message);
  /// 1123: one slot of one loadout.
  void ApplySlotChange(const net::TaggedMessage& message);

  const std::vector<std::shared_ptr<CharacterLoadout>>& Sorted() const { return sorted_; }
  const std::vector<std::shared_ptr<CharacterLoadout>>& Filtered() const { return filtered_; }
  size_t Count() const { return loadouts_.size(); }
  /// Forgets every loadout (tests).
  void Clear();

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<LoadoutManager>;
  LoadoutManager() : LobbyHandlerSet({1121, 1123}) {}
  void RebuildList();

  std::map<int32_t, std::shared_ptr<CharacterLoadout>> loadouts_;
  std::vector<std::shared_ptr<CharacterLoadout>> sorted_;
  std::vector<std::shared_ptr<CharacterLoadout>> filtered_;
};

}  // namespace kestrel::session
