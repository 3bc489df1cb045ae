#pragma once
// The client's protocol set: 171 registered tags, each with its request type
// Lobby<tag>Request and/or response type Lobby<tag>Response. Filled once by the
// constructor and only read afterwards.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "net/lobby/LobbyProtocolTable.h"

namespace kestrel::net {

class LobbyProtocolBase {
 public:
  LobbyProtocolBase() : table_(std::make_unique<LobbyProtocolTable>()) {}
  virtual ~LobbyProtocolBase() = default;
  LobbyProtocolTable& Table() { return *table_; }
  const LobbyProtocolTable& Table() const { return *table_; }

 private:
  std::unique_ptr<LobbyProtocolTable> table_;
};

class LobbyProtocolRegistry : public LobbyProtocolBase {
 public:
  /// The process-wide set, made on first use.
  static LobbyProtocolRegistry& Instance();

  LobbyProtocolRegistry();

  /// The registered tags by kind, in registration order.
  static std::span<const int> RequestAndResponseTags();
  static std::span<const int> RequestOnlyTags();
  static std::span<const int> ResponseOnlyTags();
  static std::span<const int> MarkerOnlyTags();
};

/// Protocol names to tags for binding handlers by name.
class LobbyProtocolNames {
 public:
  LobbyProtocolNames();
  /// The tag of a name, 0 for an unknown name.
  uint16_t GetTag(const std::string& name) const;
  int Count() const { return static_cast<int>(tags_.size()); }

 private:
  std::unordered_map<std::string, uint16_t> tags_;
};

}  // namespace kestrel::net
