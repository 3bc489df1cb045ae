#pragma once
// The contracts of battle values. Every message writes its body into a
// NetWriter and hands out a resumable reader over the received bytes; on the
// wire a message is its id as an unsigned varint, then the body. Records and
// primitive values offer the same operations without virtual calls.

#include <cstdint>
#include <string>

#include "net/battle/runtime/NetReader.h"

namespace kestrel::net {

class NetWriter;

class INetWritable {
 public:
  virtual ~INetWritable() = default;
  virtual void Write(NetWriter& writer) const = 0;
};

class INetReadable {
 public:
  virtual ~INetReadable() = default;
  /// A reader that fills this value; an empty reader when there is nothing to read.
  virtual NetReader CreateReader() = 0;
};

class IBattleMessage : public INetWritable, public INetReadable {
 public:
  virtual uint32_t Id() const = 0;
  /// Appends the body; a message without fields writes nothing.
  void Write(NetWriter&) const override {}
  /// A message without fields has no reader.
  NetReader CreateReader() override { return {}; }
  /// Reads the body from one contiguous buffer at once; false on a format error or too few bytes.
  virtual bool ReadDirect(DirectReader&) { return true; }
  /// The class name.
  virtual const char* Name() const { return "IBattleMessage"; }
  /// The fields as text; fields kept secret show as ***.
  virtual std::string ToString() const { return Name(); }
};

}  // namespace kestrel::net
