/*
 * Provides three message types for exercising the tagged codec. Sink has one field for each kind
 * of value and uses the tag as the has-bit index; SinkTail and Bare read Sink's bytes while
 * knowing one field or none, which exercises skipping. Encoding opens the writer, writes the
 * marked fields in rising tag order and closes it, which returns the byte count. Decoding loops on
 * ReadTag until it gives -1, and must consume each tag by reading or skipping it.
 */
#pragma once
// Hand-written message types that use every field kind of the codec, for the
// codec's own tests (the generated lobby types use only some of the kinds).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/lobby/TaggedMessage.h"

namespace kestrel::net::testing {

// Values and presence are separate: assigning a member doesn't send it until Mark is called with
// its tag, and a marked member is sent even at its default value.
class Sink : public TaggedMessage {
 public:
  static constexpr int FieldCount = 14;
  Sink() : TaggedMessage(FieldCount) {}

  int64_t i0 = 0;
  bool b1 = false;
  std::string s2;
  // Optional so that a marked field without bytes can be expressed; Encode then hands the writer a
  // null pointer, which makes the encode fail.
  std::optional<std::vector<uint8_t>> y3;
  std::vector<int64_t> il4;
  std::vector<bool> bl5;
  std::vector<std::string> sl6;
  std::vector<std::vector<uint8_t>> yl7;
  double d8 = 0;
  std::vector<double> dl9;
  std::shared_ptr<Sink> m10;
  std::vector<std::shared_ptr<Sink>> ml11;
  std::map<int64_t, std::shared_ptr<Sink>> mm12;
  int64_t i13 = 0;

  // Decimals travel as integers after multiplying by this factor, so 2.5 is sent as 250 and two
  // decimal places survive.
  static constexpr double kScale = 100.0;

  void Mark(int tag) { HasBits().Set(tag, true); }
  bool Has(int tag) const { return HasBits().Get(tag); }

  std::string ToString() const override { return "Sink{" + std::to_string(i0) + "," + s2 + "}"; }

  // The calls must stay in rising tag order, because the writer refuses a tag lower than the one
  // before.
  int Encode(TaggedStream& s) override {
    TaggedWriter& w = Writer();
    w.Open(s);
    if (Has(0)) w.WriteInteger(i0, 0);
    if (Has(1)) w.WriteBoolean(b1, 1);
    if (Has(2)) w.WriteString(s2, 2);
    if (Has(3)) w.WriteBytes(y3 ? &*y3 : nullptr, 3);
    if (Has(4)) w.WriteIntegerList(il4, 4);
    if (Has(5)) w.WriteBooleanList(bl5, 5);
    if (Has(6)) w.WriteStringList(sl6, 6);
    if (Has(7)) w.WriteBytesList(yl7, 7);
    if (Has(8)) w.WriteDecimal(d8, 8, kScale);
    if (Has(9)) w.WriteDecimalList(dl9, 9, kScale);
    if (Has(10)) w.WriteMessage(m10.get(), 10);
    if (Has(11)) w.WriteMessageList(ml11, 11);
    if (Has(12)) w.WriteMessageMap(mm12, 12);
    if (Has(13)) w.WriteInteger(i13, 13);
    return w.Close();
  }

  void Decode() override {
    TaggedReader& r = Reader();
    for (int tag; (tag = r.ReadTag()) != -1;) {
      switch (tag) {
        case 0: i0 = r.ReadInteger(); break;
        case 1: b1 = r.ReadBoolean(); break;
        case 2: s2 = r.ReadString(); break;
        case 3: y3 = r.ReadBytes(); break;
        case 4: il4 = r.ReadIntegerList(); break;
        case 5: bl5 = r.ReadBooleanList(); break;
        case 6: sl6 = r.ReadStringList(); break;
        case 7: yl7 = r.ReadBytesList(); break;
        case 8: d8 = r.ReadDecimal(kScale); break;
        case 9: dl9 = r.ReadDecimalList(kScale); break;
        case 10: m10 = r.ReadMessage<Sink>(); break;
        case 11: ml11 = r.ReadMessageList<Sink>(); break;
        // The wire holds no separate keys: each key is taken from the decoded element's i0. A map
        // entry therefore round-trips only if its key equals its element's i0.
        case 12: mm12 = r.ReadMessageMap<std::map<int64_t, std::shared_ptr<Sink>>>([](const Sink& e) { return e.i0; }); break;
        case 13: i13 = r.ReadInteger(); break;
        // The continue applies to the for loop and so jumps over Mark, leaving an unknown tag
        // without a has-bit.
        default: r.Skip(); continue;
      }
      Mark(tag);
    }
  }
};

/// Knows only tag 13 of Sink's layout (at has-bit 0), so it skips the rest.
class SinkTail : public TaggedMessage {
 public:
  // The has-bit index (0) and the wire tag (13) differ here, so the two must not be interchanged
  // in Encode or Decode.
  SinkTail() : TaggedMessage(14) {}
  int64_t i13 = 0;
  std::string ToString() const override { return "SinkTail"; }
  int Encode(TaggedStream& s) override {
    Writer().Open(s);
    if (HasBits().Get(0)) Writer().WriteInteger(i13, 13);
    return Writer().Close();
  }
  void Decode() override {
    for (int tag; (tag = Reader().ReadTag()) != -1;) {
      if (tag == 13) {
        i13 = Reader().ReadInteger();
        HasBits().Set(0, true);
      } else {
        Reader().Skip();
      }
    }
  }
};

/// A type without fields.
class Bare : public TaggedMessage {
 public:
  Bare() : TaggedMessage(0) {}
  std::string ToString() const override { return "Bare"; }
  int Encode(TaggedStream& s) override {
    Writer().Open(s);
    return Writer().Close();
  }
  void Decode() override {
    while (Reader().ReadTag() != -1) Reader().Skip();
  }
};

}  // namespace kestrel::net::testing
