#pragma once
// Per-id registry of session data: under each int id (a player, say) at most
// one object per type. The typed reads are soft: an object that is not a T
// reads as null, never as an error.

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Singleton.h"

namespace kestrel::net {
class Lobby1038Request;
class LobbyRecord214;
}  // namespace kestrel::net

namespace kestrel::session {

/// Base of everything the registry stores.
class DataEntry {
 public:
  virtual ~DataEntry() = default;
};

/// What the lobby told about one player: the last tag-1038 push (a copy) and
/// the entries the tag-110 pushes granted, in arrival order.
class PlayerRegistryEntry final : public DataEntry {
 public:
  std::shared_ptr<net::Lobby1038Request> pushed;
  std::vector<std::shared_ptr<net::LobbyRecord214>> granted;
};

class DataRegistry final : public Singleton<DataRegistry> {
 public:
  /// Stores `entry` under (id, type), replacing what was there; a null entry removes it.
  void Set(int id, std::type_index type, std::shared_ptr<DataEntry> entry);
  template <class T>
  void Set(int id, std::shared_ptr<T> entry) {
    Set(id, typeid(T), std::move(entry));
  }
  /// The object stored for the type under the id; null when the id or the type is absent.
  std::shared_ptr<DataEntry> Get(int id, std::type_index type) const;
  /// False when the id is absent, else whether an object of the type is stored under it.
  bool Contains(int id, std::type_index type) const;
  void Remove(int id, std::type_index type);
  /// Drops every entry of the id.
  void RemoveId(int id) { entries_.erase(id); }
  void Clear() { entries_.clear(); }

  /// The player's entry, made on first use.
  std::shared_ptr<PlayerRegistryEntry> GetPlayerEntry(int id);

  template <class T>
  std::shared_ptr<T> Get(int id) const {
    return std::dynamic_pointer_cast<T>(Get(id, typeid(T)));
  }
  template <class T>
  bool Contains(int id) const {
    return Contains(id, typeid(T));
  }

 private:
  friend class Singleton<DataRegistry>;
  DataRegistry() = default;
  std::unordered_map<int, std::unordered_map<std::type_index, std::shared_ptr<DataEntry>>> entries_;
};

}  // namespace kestrel::session
