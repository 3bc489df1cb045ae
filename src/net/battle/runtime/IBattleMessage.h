#pragma once
// What the battle runtime needs of every message: its id and its body bytes.
// On the wire a message is its id as an unsigned varint, then the body.

#include <cstdint>

namespace kestrel::net {

class NetWriter;

class IBattleMessage {
 public:
  virtual ~IBattleMessage() = default;
  virtual uint32_t Id() const = 0;
  /// Appends the body; a message without fields writes nothing.
  virtual void Write(NetWriter& writer) const = 0;
};

}  // namespace kestrel::net
