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

  mutable std::mutex mutex_;
  std::unordered_map<Key, std::vector<std::unique_ptr<TaggedMessage>>, KeyHash> messages_;
  LockedQueue<std::unique_ptr<LobbyRecord248>> headers_;
  LockedQueue<std::unique_ptr<ZeroPacker>> packers_;
};

}  // namespace kestrel::net
