#pragma once
// The per-packet objects of the connection manager, kept for reuse: decoded
// messages (by type and unpacked packet length), package headers and packers.

#include <cstdint>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "net/lobby/LockedQueue.h"
#include "net/lobby/TaggedMessage.h"
#include "net/lobby/ZeroPacker.h"

namespace kestrel::net {

class LobbyRecord248;

class LobbyMessagePool {
 public:
  static LobbyMessagePool& Instance();

  LobbyMessagePool();
  ~LobbyMessagePool();
  LobbyMessagePool(const LobbyMessagePool&) = delete;
  LobbyMessagePool& operator=(const LobbyMessagePool&) = delete;

  /// A kept message of that type decoded from a packet of that unpacked length, or null.
  std::unique_ptr<TaggedMessage> GetMessage(std::type_index type, int unpackedLength);
  /// Keeps the message under its own type and the length; null is ignored.
  void ReturnMessage(std::unique_ptr<TaggedMessage> message, int unpackedLength);
  /// A header with type 0, session 0 and no field present.
  std::unique_ptr<LobbyRecord248> GetHeader();
  void ReturnHeader(std::unique_ptr<LobbyRecord248> header);
  std::unique_ptr<ZeroPacker> GetPacker();
  void ReturnPacker(std::unique_ptr<ZeroPacker> packer);
  void ClearAll();

  /// A recycled object of T (the last released), else a new T. The object is
  /// not reset: whoever released it cleared what the next user must not see.
  template <class T>
  std::unique_ptr<T> Get() {
    std::unique_ptr<Held> held = PopHeld(std::type_index(typeid(T)));
    if (!held) return std::make_unique<T>();
    auto* typed = dynamic_cast<HeldItem<T>*>(held.get());
    return typed ? std::move(typed->item) : nullptr;  // never another type; null rather than a wrong cast
  }
  /// Keeps the object for the next Get<T>; null is ignored.
  template <class T>
  void Release(std::unique_ptr<T> item) {
    if (!item) return;
    auto held = std::make_unique<HeldItem<T>>();
    held->item = std::move(item);
    PushHeld(std::type_index(typeid(T)), std::move(held));
  }
  /// Objects kept for Get<T> of that type.
  int HeldCount(std::type_index type) const;

  /// Objects held, for diagnostics and leak checks.
  int MessageCount() const;
  int HeaderCount() const { return headers_.Count(); }
  int PackerCount() const { return packers_.Count(); }

 private:
  struct Key {
    std::type_index type;
    int length;
    bool operator==(const Key& o) const { return type == o.type && length == o.length; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return k.type.hash_code() * 31u ^ static_cast<uint32_t>(k.length); }
  };

  struct Held {
    virtual ~Held() = default;
  };
  template <class T>
  struct HeldItem final : Held {
    std::unique_ptr<T> item;
  };
  std::unique_ptr<Held> PopHeld(std::type_index type);
  void PushHeld(std::type_index type, std::unique_ptr<Held> held);

  mutable std::mutex mutex_;
  std::unordered_map<Key, std::vector<std::unique_ptr<TaggedMessage>>, KeyHash> messages_;
  LockedQueue<std::unique_ptr<LobbyRecord248>> headers_;
  LockedQueue<std::unique_ptr<ZeroPacker>> packers_;
  // Plain objects by type; lookup and push or pop happen under one lock, so
  // Get and Release may be called from different threads.
  mutable std::mutex heldMutex_;
  std::unordered_map<std::type_index, std::vector<std::unique_ptr<Held>>> held_;
};

}  // namespace kestrel::net
