#pragma once
// The lobby end of the player's skins and their assignment to characters
// (tags 119, 120, 121, 154, 156 and 158). The scripts hold the logic: the
// manager forwards the answers and pushes to the functions of the scripts'
// SkinLoadouts table, and builds the two requests whose content comes from
// the config tables (156, a skin onto the characters' loadout entries) or
// from two parallel lists (158, pairs, whose answer runs the pending
// callback once). Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"
#include "script/LuaRefs.h"

namespace kestrel::config {
class CharacterRow;
}

namespace kestrel::battle {

struct IntPair {
  int32_t first = 0;
  int32_t second = 0;
  friend bool operator==(const IntPair&, const IntPair&) = default;
};

class SkinLoadoutManager final : public Singleton<SkinLoadoutManager>, public net::LobbyHandlerSet {
 public:
  static constexpr const char* kScriptTable = "SkinLoadouts";
  /// The script functions in their order (the fourth, sixth and seventh are fetched, never called).
  static constexpr const char* kFunctionNames[8] = {"On119",       "On121",     "On154",     "Function4",
                                                    "OnRecord156", "Function6", "Function7", "ListProvider"};
  /// The last argument of the script's record call: a matching entry, or every entry of the first list.
  static constexpr int kMatchingRecord = 4;
  static constexpr int kAllRecord = 5;

  /// The six tag listeners.
  void AddListeners() { AddLobbyHandlers(); }
  /// Forgets the script functions, then takes the listeners off.
  void RemoveListeners();
  void RemoveLobbyHandlers() override;
  /// Takes the eight functions from the scripts' table (none when it is missing).
  void FetchScriptFunctions();

  /// The list provider's integer list; null (logged) without a provider or a result.
  std::optional<std::vector<int64_t>> GetScriptList();
  /// The skin onto each character's loadout entries equal to the skin's first target id (both lists).
  void SendSkinToMatching(int32_t skinId, const std::vector<int32_t>& characters);
  /// The skin onto every entry of each character's first loadout list.
  void SendSkinToAll(int32_t skinId, const std::vector<int32_t>& characters);
  /// Sends the pairs; the answer runs the callback once. Lists of unequal length send nothing.
  void SendPairs(const std::vector<int32_t>& first, const std::vector<int32_t>& second, std::function<void()> callback);

  const std::vector<IntPair>& GetPairs() const { return pairs_; }
  bool HasPendingPairs() const { return static_cast<bool>(pendingPairs_); }

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<SkinLoadoutManager>;
  SkinLoadoutManager();
  void Call(int index, const script::LuaArgs& args);
  /// One record and its script call per value the visitor adds for a character row.
  using AddRecord = std::function<void(int32_t value, int kind)>;
  void Send156(int32_t skinId, const std::vector<int32_t>& characters,
               const std::function<void(const config::CharacterRow&, const AddRecord&)>& visit);

  std::shared_ptr<script::LuaFunctionRef> functions_[8];
  std::function<void()> pendingPairs_;
  std::vector<IntPair> pairs_;
};

}  // namespace kestrel::battle
