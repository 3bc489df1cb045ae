#pragma once
// Making lobby messages from received bytes when no pooled object is at hand.

#include <cstdint>
#include <memory>
#include <span>

#include "net/lobby/TaggedMessage.h"

namespace kestrel::net {

class LobbyProtocolTable {
 public:
  /// A new T decoded from [offset, offset + length) of bytes. A malformed
  /// body raises TaggedFormatError and no message is returned.
  template <class T>
  static std::unique_ptr<T> CreateMessage(std::span<uint8_t> bytes, int length, int offset) {
    auto message = std::make_unique<T>();
    message->DecodeFrom(bytes, length, offset);
    return message;
  }
};

}  // namespace kestrel::net
