#pragma once
// A record behind the message contracts, for code that handles any record
// type by name (the type catalogue, fuzzing, tools).

#include <memory>
#include <string>

#include "net/battle/runtime/IBattleMessage.h"

namespace kestrel::net {

class BattleValueBox : public INetWritable, public INetReadable {
 public:
  virtual const char* Name() const = 0;
  virtual bool ReadDirect(DirectReader& reader) = 0;
  virtual std::string ToString() const = 0;
  /// Same type and equal values.
  virtual bool Equals(const BattleValueBox& other) const = 0;
  virtual std::unique_ptr<BattleValueBox> CreateEmpty() const = 0;
};

template <class T>
class RecordBox final : public BattleValueBox {
 public:
  void Write(NetWriter& writer) const override { value.Write(writer); }
  NetReader CreateReader() override { return value.CreateReader(); }
  const char* Name() const override { return T::TypeName; }
  bool ReadDirect(DirectReader& reader) override { return value.ReadDirect(reader); }
  std::string ToString() const override {
    std::string out;
    value.AppendText(out);
    return out;
  }
  bool Equals(const BattleValueBox& other) const override {
    auto* o = dynamic_cast<const RecordBox*>(&other);
    return o && o->value == value;
  }
  std::unique_ptr<BattleValueBox> CreateEmpty() const override { return std::make_unique<RecordBox>(); }

  T value;
};

}  // namespace kestrel::net
