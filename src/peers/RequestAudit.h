#pragma once
// The loopback battle peer's check of what the client sends: every message
// decoded is counted by request kind; one the peer cannot decode, one only a
// server sends, or one before the client's login on its connection (when the
// audit asks for the login first) is malformed, counted and logged as an
// error on the peer's side. Safe from any thread.

#include <cstdint>
#include <mutex>
#include <string>

#include "net/battle/runtime/RequestKinds.h"

namespace kestrel::net {
class IBattleMessage;
}

namespace kestrel::peers {

class RequestAudit {
 public:
  /// Requests before the login (message 1005) of a connection are out of order.
  void SetLoginFirst(bool on);
  /// A new client connection: its login is still to come.
  void OnConnection();
  /// A message the codec decoded; false when the audit found it malformed.
  bool OnDecoded(uint32_t id, const net::IBattleMessage& message);
  /// Bytes the codec could not read as a message of this id.
  void OnUndecodable(uint32_t id, const std::string& why);

  /// Requests decoded and well-formed (heartbeats not counted).
  size_t Decoded() const;
  size_t Malformed() const;
  net::RequestTally Tally() const;

 private:
  void Reject(uint32_t id, const std::string& why);

  mutable std::mutex mutex_;
  net::RequestTally tally_;
  size_t malformed_ = 0;
  bool loginFirst_ = false;
  bool loggedIn_ = false;
};

}  // namespace kestrel::peers
