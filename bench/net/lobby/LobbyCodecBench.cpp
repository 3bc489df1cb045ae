// Lobby codec throughput: encode and decode of the sign-in reply, of a player
// profile with its lists, of a match start with its two sides and of one large
// list message, in time and heap allocations per message; each beside the same
// wire written and read straight through the writer and the reader from plain
// structs and vectors (the generated message's own cost); zero-packing beside
// the same format packed and unpacked by a plain byte loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "net/lobby/TaggedReader.h"
#include "net/lobby/TaggedWriter.h"
#include "net/lobby/ZeroPacker.h"
#include "net/lobby/lobby.gen.h"
#include "support/CountingAllocator.h"

namespace kestrel::net {
namespace {

// Times the lobby codec on messages built by small factory functions. Encode and Decode take a
// factory and run the generated message. EncodePlain and DecodePlain take the same factory, turn
// its message into plain structs with ToPlain and run WritePlain or ReadPlain over them. Before
// timing, those two compare wires and stop with an error on a difference, so a mismatch yields no
// figures. The packing benchmarks work on the bytes of Packet and check the plain loops against
// ZeroPacker in the same way. Allocation counts are differences of one shared counter, taken
// around the timed loop.
std::shared_ptr<LobbyRecord016> Pair(const std::string& k, int64_t v) {
  auto p = std::make_shared<LobbyRecord016>();
  p->SetField0(k);
  p->SetField1(v);
  return p;
}

// The sign-in reply's profile with typical list sizes.
std::unique_ptr<Lobby103Response> SignInReply() {
  auto profile = std::make_shared<LobbyRecord079>();
  profile->SetField0("PlayerName");
  profile->SetField1(123456789);
  profile->SetField2(42);
  std::vector<std::shared_ptr<LobbyRecord016>> pairs;
  for (int i = 0; i < 20; ++i) pairs.push_back(Pair("key" + std::to_string(i), i * 1000));
  profile->SetField3(pairs);
  std::vector<std::shared_ptr<LobbyRecord002>> items;
  for (int i = 0; i < 30; ++i) {
    auto it = std::make_shared<LobbyRecord002>();
    it->SetField0(100000 + i);
    it->SetField1(i);
    it->SetField9(1700000000LL + i);
    it->SetField10(-1);
    items.push_back(it);
  }
  profile->SetField6(items);
  // The same twenty records as field 3, so the wire carries these pairs twice.
  profile->SetField8(pairs);
  profile->SetField9("signature text");
  profile->SetField10(8);
  profile->SetField14(true);
  auto reply = std::make_unique<Lobby103Response>();
  reply->SetField0(0);
  reply->SetField1(123456789);
  reply->SetField2(profile);
  reply->SetField3("ok");
  return reply;
}

// A profile alone, as the scripts and the session state read it.
std::unique_ptr<LobbyRecord079> Profile() {
  auto reply = SignInReply();
  auto profile = std::make_unique<LobbyRecord079>();
  // Encoding the nested profile and decoding it into a new object gives a profile that shares no
  // records with the reply, which is destroyed on return.
  std::vector<uint8_t> wire = reply->GetField2()->EncodeToBytes();
  profile->DecodeFrom(wire);
  std::vector<std::shared_ptr<LobbyRecord013>> values;
  for (const char* key : {"1", "2"}) {
    auto v = std::make_shared<LobbyRecord013>();
    v->SetField0(key);
    v->SetField1(70000);
    values.push_back(v);
  }
  // SignInReply leaves fields 5 and 7 unset; filling them here makes this profile exercise the
  // second pair type and lists nested inside lists.
  profile->SetField5(values);
  std::vector<std::shared_ptr<LobbyRecord009>> groups;
  for (int g = 0; g < 4; ++g) {
    auto group = std::make_shared<LobbyRecord009>();
    group->SetField0("group" + std::to_string(g));
    // The second pair brings in negative values: group 3 holds 3 and -3.
    group->SetField1({Pair("a", g), Pair("b", -g)});
    groups.push_back(group);
  }
  profile->SetField7(groups);
  profile->Release();
  return profile;
}

// A match start: two sides of five members and the character list.
std::unique_ptr<Lobby1014Request> MatchStart() {
  auto side = [](int64_t number) {
    auto s = std::make_shared<LobbyRecord105>();
    s->SetField0(number);
    s->SetField1(10 + number);
    s->SetField2(2000 + number);
    std::vector<std::shared_ptr<LobbyRecord108>> members;
    for (int i = 0; i < 5; ++i) {
      auto m = std::make_shared<LobbyRecord108>();
      // Ids need more than 32 bits, hence the LL. Side 1 gets 9000000010 to 9000000014 and side 2
      // gets 9000000020 to 9000000024, so the two sides do not overlap.
      m->SetField0(9000000000LL + 10 * number + i);
      m->SetField1(i);
      m->SetField2("Member" + std::to_string(i));
      m->SetField3(1500 + i);
      members.push_back(m);
    }
    s->SetField3(members);
    return s;
  };
  auto m = std::make_unique<Lobby1014Request>();
  m->SetField0(1);
  m->SetField1(77);
  m->SetField2(3);
  m->SetField3(40001);
  m->SetField4(2);
  m->SetField5(side(1));
  m->SetField6(side(2));
  std::vector<std::shared_ptr<LobbyRecord214>> characters;
  for (int i = 0; i < 10; ++i) {
    auto c = std::make_shared<LobbyRecord214>();
    c->SetField0(300 + i);
    c->SetField1(i % 2);
    c->SetField2(i * 100);
    characters.push_back(c);
  }
  m->SetField7(characters);
  return m;
}

// Sets a single field: 20000 ids below 5000000. The fixed seed makes repeated calls return the
// same list, so the encode, decode and baseline runs work on equal data.
std::unique_ptr<Lobby114Response> LargeList() {
  auto m = std::make_unique<Lobby114Response>();
  std::vector<int64_t> ids(20000);
  std::mt19937 rng(3);
  for (auto& v : ids) v = rng() % 5000000;
  m->SetField2(ids);
  return m;
}

// The caller takes before right ahead of its timed loop, so setup is left out. Must run after the
// loop, when iterations() is the number of passes made; 500 allocations over 1000 passes are
// reported as 0.5.
void CountAllocations(benchmark::State& state, long before) {
  state.counters["allocs_per_msg"] = benchmark::Counter(
      static_cast<double>(testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

// Builds the message once and encodes it repeatedly into one stream. The byte total is the sum of
// what Encode returns, not the stream's size.
template <class Make>
void Encode(benchmark::State& state, Make make) {
  auto m = make();
  TaggedStream stream;
  int64_t bytes = 0;
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    // Rewinding makes each pass overwrite the last one; without it the stream would grow with the
    // iteration count.
    stream.Seek(0, StreamOrigin::Start);
    bytes += m->Encode(stream);
    benchmark::DoNotOptimize(stream.Buffer());
  }
  CountAllocations(state, before);
  state.SetBytesProcessed(bytes);
}

// Decodes into one reused message, as the receive path does with its pool.
template <class Make>
void Decode(benchmark::State& state, Make make) {
  auto m = make();
  std::vector<uint8_t> wire = m->EncodeToBytes();
  // This target starts out filled by the factory, not empty, so MakeFresh has to run before the
  // first decode as well as between later ones.
  auto into = make();
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    // Inside the loop on purpose: resetting the reused message is part of the cost of receiving
    // one.
    into->MakeFresh();
    benchmark::DoNotOptimize(into->DecodeFrom(wire));
  }
  CountAllocations(state, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wire.size()));
}

// The same messages as plain structs, written and read straight through the
// writer and the reader: nested messages and lists are framed by hand as the
// generated code frames them, so each baseline checks that its wire is the
// generated message's byte for byte.
struct PlainPair {
  // Stands for both LobbyRecord016 and LobbyRecord013, which keep a string in field 0 and an
  // integer in field 1.
  std::string key;
  int64_t value = 0;
};
// The four members travel under tags 0, 1, 9 and 10, so the tags have a gap after the second.
struct PlainItem {
  int64_t id = 0, slot = 0, time = 0, end = 0;
};
struct PlainGroup {
  std::string name;
  std::vector<PlainPair> pairs;
};
// Holds the fields that the factories fill. A field set in a factory but lacking here would be
// missing from the plain wire and trip the check in EncodePlain.
struct PlainProfile {
  std::string name;
  int64_t id = 0, level = 0;
  std::vector<PlainPair> pairs, values, extra;
  std::vector<PlainItem> items;
  std::vector<PlainGroup> groups;
  std::string signature;
  int64_t rank = 0;
  bool flag = false;
};
// The profile is held by value, so a plain decode has no separate allocation for the nested
// message itself.
struct PlainSignIn {
  int64_t code = 0, id = 0;
  PlainProfile profile;
  std::string text;
};
struct PlainMember {
  int64_t id = 0, slot = 0;
  std::string name;
  int64_t rating = 0;
};
struct PlainSide {
  int64_t number = 0, a = 0, b = 0;
  std::vector<PlainMember> members;
};
struct PlainCharacter {
  int64_t id = 0, side = 0, value = 0;
};
struct PlainMatchStart {
  int64_t f0 = 0, f1 = 0, f2 = 0, f3 = 0, f4 = 0;
  PlainSide one, two;
  std::vector<PlainCharacter> characters;
};

// T appears in no parameter, so callers must name it; M and F are deduced. Entries are
// dereferenced without a test, so the list must hold no null pointers. An empty list gives an
// empty vector.
template <class T, class M, class F>
std::vector<T> Plains(const std::vector<std::shared_ptr<M>>& list, F f) {
  std::vector<T> out;
  for (const auto& m : list) out.push_back(f(*m));
  return out;
}
// Callers pass a named instantiation such as ToPair<LobbyRecord013>, because a bare template name
// would leave F in Plains undeducible.
template <class M>
PlainPair ToPair(const M& m) {
  return {m.GetField0(), m.GetField1()};
}
// The ToPlain overloads also choose the plain type: DecodePlain takes it from the return type of
// the overload matching the message.
PlainProfile ToPlain(const LobbyRecord079& m) {
  PlainProfile p;
  p.name = m.GetField0();
  p.id = m.GetField1();
  p.level = m.GetField2();
  p.pairs = Plains<PlainPair>(m.GetField3(), ToPair<LobbyRecord016>);
  p.values = Plains<PlainPair>(m.GetField5(), ToPair<LobbyRecord013>);
  p.items = Plains<PlainItem>(m.GetField6(), [](const LobbyRecord002& i) {
    return PlainItem{i.GetField0(), i.GetField1(), i.GetField9(), i.GetField10()};
  });
  p.groups = Plains<PlainGroup>(m.GetField7(), [](const LobbyRecord009& g) {
    return PlainGroup{g.GetField0(), Plains<PlainPair>(g.GetField1(), ToPair<LobbyRecord016>)};
  });
  p.extra = Plains<PlainPair>(m.GetField8(), ToPair<LobbyRecord016>);
  p.signature = m.GetField9();
  p.rank = m.GetField10();
  p.flag = m.GetField14();
  return p;
}
// Needs field 2 to be set, since the profile pointer is dereferenced directly.
PlainSignIn ToPlain(const Lobby103Response& m) {
  return {m.GetField0(), m.GetField1(), ToPlain(*m.GetField2()), m.GetField3()};
}
PlainSide ToPlain(const LobbyRecord105& s) {
  return {s.GetField0(), s.GetField1(), s.GetField2(), Plains<PlainMember>(s.GetField3(), [](const LobbyRecord108& m) {
            return PlainMember{m.GetField0(), m.GetField1(), m.GetField2(), m.GetField3()};
          })};
}
// Needs both sides, fields 5 and 6, to be set for the same reason.
PlainMatchStart ToPlain(const Lobby1014Request& m) {
  return {m.GetField0(),
          m.GetField1(),
          m.GetField2(),
          m.GetField3(),
          m.GetField4(),
          ToPlain(*m.GetField5()),
          ToPlain(*m.GetField6()),
          Plains<PlainCharacter>(m.GetField7(), [](const LobbyRecord214& c) {
            return PlainCharacter{c.GetField0(), c.GetField1(), c.GetField2()};
          })};
}

// Overwrites four bytes at an absolute offset, lowest byte first, and leaves the stream's position
// alone: 300 becomes 2C 01 00 00. The buffer pointer is fetched here, after the body was written,
// so it stays right even if the buffer moved meanwhile.
void Patch32(TaggedStream& s, int at, int value) {
  uint8_t* p = s.Buffer() + at;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}
// Inverse of Patch32. The bytes are widened to unsigned before shifting, because a top byte of
// 0x80 or more shifted by 24 would not fit a signed int. The caller must make sure that four bytes
// exist at the offset.
uint32_t Get32(std::span<uint8_t> b, int64_t at) {
  const uint8_t* p = b.data() + at;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// One length-prefixed nested message, its fields written by body through its own writer.
template <class Body>
void WriteNestedData(TaggedStream& s, TaggedWriter& inner, Body&& body) {
  // Kept as an offset rather than a pointer, so it remains valid while the body is written.
  const int at = s.Position();
  // Leaves a gap for the length, which is known only once the body has been closed.
  s.Advance(4);
  inner.Open(s);
  body(inner);
  Patch32(s, at, inner.Close());
}
// The nested data goes out before the outer writer is given the tag. The outer writer stays open
// throughout, so inner must be a different writer on the same stream.
template <class Body>
void WriteNested(TaggedStream& s, TaggedWriter& outer, TaggedWriter& inner, int tag, Body&& body) {
  WriteNestedData(s, inner, body);
  outer.WriteTag(tag, 0);
}
// Frames a list as a total length followed by elements that have their own lengths. An empty list
// writes nothing, not even its tag, so the reading side keeps its default empty vector.
template <class T, class Body>
void WriteList(TaggedStream& s, TaggedWriter& outer, TaggedWriter& inner, int tag, const std::vector<T>& list,
               Body&& body) {
  if (list.empty()) return;
  const int start = s.Position();
  s.Advance(4);
  for (const T& e : list) WriteNestedData(s, inner, [&](TaggedWriter& w) { body(w, e); });
  // The total excludes its own four bytes. Two elements with 10-byte bodies take 14 bytes each, so
  // the position ends 32 past start and 28 is stored.
  Patch32(s, start, s.Position() - start - 4);
  outer.WriteTag(tag, 0);
}

// The current field's nested message; the outer reader passes over it after.
template <class Body>
void ReadNested(TaggedReader& r, Body&& body) {
  const TaggedCursor& c = *r.Cursor();
  // The field's data begins with its length. The inner reader gets a cursor of its own over just
  // the bytes after it, so reading the body does not move the outer reader.
  TaggedReader inner(TaggedCursor(c.Buffer(), c.Position() + 4, Get32(c.Buffer(), c.Position())));
  body(inner);
  r.Skip();
}
// Walks the frame that WriteList makes, using local offsets and a new reader per element. Elements
// are appended, so out should be empty on entry.
template <class T, class Body>
void ReadList(TaggedReader& r, std::vector<T>& out, Body&& body) {
  const TaggedCursor& c = *r.Cursor();
  int64_t at = c.Position() + 4;
  // With 28 stored at position 100, at starts at 104 and end is 132; two 14-byte elements are read
  // at 104 and 118, and the loop stops at 132. A stored length of 0 reads nothing.
  const int64_t end = at + Get32(c.Buffer(), c.Position());
  while (at < end) {
    const uint32_t length = Get32(c.Buffer(), at);
    TaggedReader inner(TaggedCursor(c.Buffer(), at + 4, length));
    // The body fills the new element in place. The reference would dangle if the body appended to
    // this same vector; nested lists append to vectors inside the element instead.
    body(inner, out.emplace_back());
    at += 4 + length;
  }
  // The walk above did not advance the outer reader, so the whole list still has to be passed over
  // before the next tag is read.
  r.Skip();
}

// Writers kept for reuse across messages and elements, sized by the field count of the record they
// write. A parent's writer is still open while its children are written, so the two must differ:
// group stays open while groupPair writes.
struct PlainWriters {
  TaggedWriter signIn{Lobby103Response::FieldCount}, profile{LobbyRecord079::FieldCount},
      pair{LobbyRecord016::FieldCount}, item{LobbyRecord002::FieldCount}, group{LobbyRecord009::FieldCount},
      groupPair{LobbyRecord016::FieldCount}, match{Lobby1014Request::FieldCount}, side{LobbyRecord105::FieldCount},
      member{LobbyRecord108::FieldCount}, character{LobbyRecord214::FieldCount};
};

void WritePair(TaggedWriter& w, const PlainPair& p) {
  w.WriteString(p.key, 0);
  w.WriteInteger(p.value, 1);
}
// Expects w to be open already and leaves closing it to the caller. That lets the same code write
// a profile on its own and one nested in the sign-in reply.
void WriteProfile(TaggedStream& s, PlainWriters& ws, TaggedWriter& w, const PlainProfile& p) {
  w.WriteString(p.name, 0);
  w.WriteInteger(p.id, 1);
  w.WriteInteger(p.level, 2);
  WriteList(s, w, ws.pair, 3, p.pairs, WritePair);
  // The pair writer can serve fields 3, 5 and 8 because WriteNestedData closes it after each
  // element.
  WriteList(s, w, ws.pair, 5, p.values, WritePair);
  WriteList(s, w, ws.item, 6, p.items, [](TaggedWriter& iw, const PlainItem& i) {
    iw.WriteInteger(i.id, 0);
    iw.WriteInteger(i.slot, 1);
    iw.WriteInteger(i.time, 9);
    iw.WriteInteger(i.end, 10);
  });
  // Here two list frames are open at once on one stream: the groups' outer frame and, inside a
  // group, the frame of its pairs. Both lengths are patched as their lists end, the inner one
  // first.
  WriteList(s, w, ws.group, 7, p.groups, [&](TaggedWriter& gw, const PlainGroup& g) {
    gw.WriteString(g.name, 0);
    WriteList(s, gw, ws.groupPair, 1, g.pairs, WritePair);
  });
  WriteList(s, w, ws.pair, 8, p.extra, WritePair);
  w.WriteString(p.signature, 9);
  w.WriteInteger(p.rank, 10);
  w.WriteBoolean(p.flag, 14);
}
// Like the other overloads, returns the length from Close, which EncodePlain adds up as bytes
// processed.
int WritePlain(TaggedStream& s, PlainWriters& ws, const PlainProfile& p) {
  ws.profile.Open(s);
  WriteProfile(s, ws, ws.profile, p);
  return ws.profile.Close();
}
int WritePlain(TaggedStream& s, PlainWriters& ws, const PlainSignIn& m) {
  TaggedWriter& w = ws.signIn;
  w.Open(s);
  w.WriteInteger(m.code, 0);
  w.WriteInteger(m.id, 1);
  WriteNested(s, w, ws.profile, 2, [&](TaggedWriter& pw) { WriteProfile(s, ws, pw, m.profile); });
  w.WriteString(m.text, 3);
  return w.Close();
}
int WritePlain(TaggedStream& s, PlainWriters& ws, const PlainMatchStart& m) {
  TaggedWriter& w = ws.match;
  // Defined before the writer is opened but run only after it. Both sides share ws.side, which is
  // closed at the end of the first call before the second opens it.
  auto side = [&](int tag, const PlainSide& sd) {
    WriteNested(s, w, ws.side, tag, [&](TaggedWriter& sw) {
      sw.WriteInteger(sd.number, 0);
      sw.WriteInteger(sd.a, 1);
      sw.WriteInteger(sd.b, 2);
      WriteList(s, sw, ws.member, 3, sd.members, [](TaggedWriter& mw, const PlainMember& e) {
        mw.WriteInteger(e.id, 0);
        mw.WriteInteger(e.slot, 1);
        mw.WriteString(e.name, 2);
        mw.WriteInteger(e.rating, 3);
      });
    });
  };
  w.Open(s);
  w.WriteInteger(m.f0, 0);
  w.WriteInteger(m.f1, 1);
  w.WriteInteger(m.f2, 2);
  w.WriteInteger(m.f3, 3);
  w.WriteInteger(m.f4, 4);
  side(5, m.one);
  side(6, m.two);
  WriteList(s, w, ws.character, 7, m.characters, [](TaggedWriter& cw, const PlainCharacter& c) {
    cw.WriteInteger(c.id, 0);
    cw.WriteInteger(c.side, 1);
    cw.WriteInteger(c.value, 2);
  });
  return w.Close();
}

// The pattern of the readers below: ReadTag gives -1 at the end, a known tag is consumed by its
// typed read, and an unknown one must be skipped to get past its data. A field absent from the
// wire keeps the struct's default.
void ReadPair(TaggedReader& r, PlainPair& p) {
  for (int tag; (tag = r.ReadTag()) != -1;) {
    if (tag == 0) {
      p.key = r.ReadString();
    } else if (tag == 1) {
      p.value = r.ReadInteger();
    } else {
      r.Skip();
    }
  }
}
// Expects a newly made profile: absent tags leave members untouched and ReadList appends, so a
// second read into the same object would double its lists.
void ReadPlain(TaggedReader& r, PlainProfile& p) {
  for (int tag; (tag = r.ReadTag()) != -1;) {
    switch (tag) {
      case 0: p.name = r.ReadString(); break;
      case 1: p.id = r.ReadInteger(); break;
      case 2: p.level = r.ReadInteger(); break;
      case 3: ReadList(r, p.pairs, ReadPair); break;
      case 5: ReadList(r, p.values, ReadPair); break;
      case 6:
        ReadList(r, p.items, [](TaggedReader& ir, PlainItem& i) {
          for (int t; (t = ir.ReadTag()) != -1;) {
            switch (t) {
              case 0: i.id = ir.ReadInteger(); break;
              case 1: i.slot = ir.ReadInteger(); break;
              case 9: i.time = ir.ReadInteger(); break;
              case 10: i.end = ir.ReadInteger(); break;
              default: ir.Skip(); break;
            }
          }
        });
        break;
      case 7:
        ReadList(r, p.groups, [](TaggedReader& gr, PlainGroup& g) {
          for (int t; (t = gr.ReadTag()) != -1;) {
            if (t == 0) {
              g.name = gr.ReadString();
            } else if (t == 1) {
              ReadList(gr, g.pairs, ReadPair);
            } else {
              gr.Skip();
            }
          }
        });
        break;
      case 8: ReadList(r, p.extra, ReadPair); break;
      case 9: p.signature = r.ReadString(); break;
      case 10: p.rank = r.ReadInteger(); break;
      case 14: p.flag = r.ReadBoolean(); break;
      default: r.Skip(); break;
    }
  }
}
void ReadPlain(TaggedReader& r, PlainSignIn& m) {
  for (int tag; (tag = r.ReadTag()) != -1;) {
    switch (tag) {
      case 0: m.code = r.ReadInteger(); break;
      case 1: m.id = r.ReadInteger(); break;
      // The nested reader is handed to the profile overload, so a profile is parsed by the same
      // code at top level and inside the reply.
      case 2: ReadNested(r, [&](TaggedReader& pr) { ReadPlain(pr, m.profile); }); break;
      case 3: m.text = r.ReadString(); break;
      default: r.Skip(); break;
    }
  }
}
void ReadPlain(TaggedReader& r, PlainMatchStart& m) {
  // Shared by tags 5 and 6. It uses the outer reader at its current field, so it must be called
  // right after that field's tag was read.
  auto side = [&](PlainSide& sd) {
    ReadNested(r, [&](TaggedReader& sr) {
      for (int t; (t = sr.ReadTag()) != -1;) {
        switch (t) {
          case 0: sd.number = sr.ReadInteger(); break;
          case 1: sd.a = sr.ReadInteger(); break;
          case 2: sd.b = sr.ReadInteger(); break;
          case 3:
            ReadList(sr, sd.members, [](TaggedReader& mr, PlainMember& e) {
              for (int u; (u = mr.ReadTag()) != -1;) {
                switch (u) {
                  case 0: e.id = mr.ReadInteger(); break;
                  case 1: e.slot = mr.ReadInteger(); break;
                  case 2: e.name = mr.ReadString(); break;
                  case 3: e.rating = mr.ReadInteger(); break;
                  default: mr.Skip(); break;
                }
              }
            });
            break;
          default: sr.Skip(); break;
        }
      }
    });
  };
  for (int tag; (tag = r.ReadTag()) != -1;) {
    switch (tag) {
      case 0: m.f0 = r.ReadInteger(); break;
      case 1: m.f1 = r.ReadInteger(); break;
      case 2: m.f2 = r.ReadInteger(); break;
      case 3: m.f3 = r.ReadInteger(); break;
      case 4: m.f4 = r.ReadInteger(); break;
      case 5: side(m.one); break;
      case 6: side(m.two); break;
      case 7:
        ReadList(r, m.characters, [](TaggedReader& cr, PlainCharacter& c) {
          for (int u; (u = cr.ReadTag()) != -1;) {
            switch (u) {
              case 0: c.id = cr.ReadInteger(); break;
              case 1: c.side = cr.ReadInteger(); break;
              case 2: c.value = cr.ReadInteger(); break;
              default: cr.Skip(); break;
            }
          }
        });
        break;
      default: r.Skip(); break;
    }
  }
}

template <class Make>
void EncodePlain(benchmark::State& state, Make make) {
  auto m = make();
  const auto plain = ToPlain(*m);
  PlainWriters ws;
  TaggedStream stream;
  // An untimed first write for the comparison. It also means that any growth of the stream to this
  // message's size happens before allocations are counted.
  WritePlain(stream, ws, plain);
  // Compares only the bytes up to the position, since the buffer may be longer than what was
  // written.
  if (std::vector<uint8_t>(stream.Buffer(), stream.Buffer() + stream.Position()) != m->EncodeToBytes()) {
    state.SkipWithError("the plain wire differs from the message's");
    // Leaving here also avoids working out allocations per message with zero iterations.
    return;
  }
  int64_t bytes = 0;
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    stream.Seek(0, StreamOrigin::Start);
    bytes += WritePlain(stream, ws, plain);
    benchmark::DoNotOptimize(stream.Buffer());
  }
  CountAllocations(state, before);
  state.SetBytesProcessed(bytes);
}

// Decodes into a fresh plain value each time: its strings and vectors are allocated as the message's are.
template <class Make>
void DecodePlain(benchmark::State& state, Make make) {
  auto m = make();
  std::vector<uint8_t> wire = m->EncodeToBytes();
  using Plain = decltype(ToPlain(*m));
  {
    // Checks the reader by a round trip: the wire is read into a plain value and written again. A
    // field that ReadPlain dropped would be missing from the second wire. The block ends before
    // counting starts, so these objects are gone by then.
    Plain check;
    TaggedReader r(wire);
    ReadPlain(r, check);
    TaggedStream stream;
    PlainWriters ws;
    WritePlain(stream, ws, check);
    if (std::vector<uint8_t>(stream.Buffer(), stream.Buffer() + stream.Position()) != wire) {
      state.SkipWithError("the plain read lost part of the wire");
      return;
    }
  }
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    // Made and destroyed inside the loop, so freeing its strings and vectors is timed too.
    Plain into;
    TaggedReader r(wire);
    ReadPlain(r, into);
    benchmark::DoNotOptimize(into);
  }
  CountAllocations(state, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wire.size()));
}

// The baselines and the runs below receive the same factories; only the template they call
// differs.
void SignInEncode_Baseline(benchmark::State& s) { EncodePlain(s, SignInReply); }
void SignInDecode_Baseline(benchmark::State& s) { DecodePlain(s, SignInReply); }
void ProfileEncode_Baseline(benchmark::State& s) { EncodePlain(s, Profile); }
void ProfileDecode_Baseline(benchmark::State& s) { DecodePlain(s, Profile); }
void MatchStartEncode_Baseline(benchmark::State& s) { EncodePlain(s, MatchStart); }
void MatchStartDecode_Baseline(benchmark::State& s) { DecodePlain(s, MatchStart); }

void SignInEncode(benchmark::State& s) { Encode(s, SignInReply); }
void SignInDecode(benchmark::State& s) { Decode(s, SignInReply); }
void ProfileEncode(benchmark::State& s) { Encode(s, Profile); }
void ProfileDecode(benchmark::State& s) { Decode(s, Profile); }
void MatchStartEncode(benchmark::State& s) { Encode(s, MatchStart); }
void MatchStartDecode(benchmark::State& s) { Decode(s, MatchStart); }
// LargeList's message has no ToPlain overload, so the plain templates cannot take it and its two
// baselines are written out by hand.
void LargeListEncode(benchmark::State& s) { Encode(s, LargeList); }
void LargeListDecode(benchmark::State& s) { Decode(s, LargeList); }
// The large list's wire from a plain vector: the writer's and the reader's work without the message.
void LargeListEncode_Baseline(benchmark::State& state) {
  // Copied into a vector of its own, because the temporary message is destroyed at the end of this
  // statement.
  const std::vector<int64_t> ids = LargeList()->GetField2();
  TaggedStream stream;
  // Room for tags 0 to 2, of which only tag 2 is written.
  TaggedWriter w(3);
  int64_t bytes = 0;
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    stream.Seek(0, StreamOrigin::Start);
    w.Open(stream);
    w.WriteIntegerList(ids, 2);
    bytes += w.Close();
    benchmark::DoNotOptimize(stream.Buffer());
  }
  CountAllocations(state, before);
  state.SetBytesProcessed(bytes);
}

void LargeListDecode_Baseline(benchmark::State& state) {
  std::vector<uint8_t> wire = LargeList()->EncodeToBytes();
  std::vector<int64_t> ids;
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    // A reader is used up by one pass over the tags, so each iteration starts a new one on the
    // same wire.
    TaggedReader r(wire);
    for (int tag; (tag = r.ReadTag()) != -1;) {
      if (tag == 2) {
        ids = r.ReadIntegerList();
      } else {
        r.Skip();
      }
    }
    benchmark::DoNotOptimize(ids.data());
  }
  CountAllocations(state, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wire.size()));
}

// Each baseline is registered just before its counterpart, which puts the two next to each other
// in the results.
BENCHMARK(SignInEncode_Baseline);
BENCHMARK(SignInEncode);
BENCHMARK(SignInDecode_Baseline);
BENCHMARK(SignInDecode);
BENCHMARK(ProfileEncode_Baseline);
BENCHMARK(ProfileEncode);
BENCHMARK(ProfileDecode_Baseline);
BENCHMARK(ProfileDecode);
BENCHMARK(MatchStartEncode_Baseline);
BENCHMARK(MatchStartEncode);
BENCHMARK(MatchStartDecode_Baseline);
BENCHMARK(MatchStartDecode);
BENCHMARK(LargeListEncode_Baseline);
BENCHMARK(LargeListEncode);
BENCHMARK(LargeListDecode_Baseline);
BENCHMARK(LargeListDecode);

// A packet as the connection builds it: header and encoded body.
std::vector<uint8_t> Packet() {
  TaggedStream stream;
  LobbyRecord248 header;
  header.SetField0(103);
  header.SetField1(12);
  header.Encode(stream);
  // Continues at the position where the header ended; the stream is not rewound between the two.
  SignInReply()->Encode(stream);
  return std::vector<uint8_t>(stream.Buffer(), stream.Buffer() + stream.Position());
}

// The same packed format written as a plain loop over the input's bytes:
// per 8-byte group a bitmap of its non-zero bytes and those bytes, or a raw
// run (FF, groups - 1, the bytes) opened by a full group and continued by
// groups with at least six non-zero bytes, at most 256 groups.
size_t PlainPack(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  const size_t n = in.size();
  // Reads past the end as zero, which pads the last group: 10 input bytes make two groups, the
  // second with two real bytes and six zeros.
  auto byteAt = [&](size_t i) -> uint8_t { return i < n ? in[i] : 0; };
  auto nonZero = [&](size_t at) {
    int count = 0;
    for (size_t j = 0; j < 8; ++j) count += byteAt(at + j) != 0;
    return count;
  };
  size_t pos = 0;
  size_t i = 0;
  while (i < n) {
    // A full group cannot use a bitmap, because its bitmap would be 0xFF, the mark of a raw run.
    if (nonZero(i) == 8) {
      const size_t start = i;
      size_t groups = 1;
      // Groups with 8, 6, 7 and 5 non-zero bytes give a run of three, stored as FF 02 and 24 raw
      // bytes, zeros included; the fourth goes back to a bitmap. The limit of 256 keeps groups - 1
      // within one byte.
      for (i += 8; i < n && groups < 256 && nonZero(i) >= 6; i += 8) ++groups;
      out[pos++] = 0xFF;
      out[pos++] = static_cast<uint8_t>(groups - 1);
      for (size_t j = 0; j < groups * 8; ++j) out[pos++] = byteAt(start + j);
      continue;
    }
    uint8_t bitmap = 0;
    // The bitmap comes before its bytes but is known only after them, so its place is held and
    // filled in below. The group 05 00 00 07 00 00 00 00 sets bits 0 and 3 and becomes 09 05 07;
    // an all-zero group becomes a single 00.
    const size_t bitmapAt = pos++;
    for (size_t j = 0; j < 8; ++j) {
      const uint8_t b = byteAt(i + j);
      if (b != 0) {
        bitmap = static_cast<uint8_t>(bitmap | (1u << j));
        out[pos++] = b;
      }
    }
    out[bitmapAt] = bitmap;
    i += 8;
  }
  return pos;
}

// Its inverse, with the same truncation checks as the packer.
size_t PlainUnpack(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  // Returns the unpacked length, or 0 when the input is cut short or the output is too small;
  // empty input gives 0 as well.
  const size_t n = in.size();
  size_t pos = 0;
  size_t i = 0;
  while (i < n) {
    const uint8_t b = in[i++];
    if (b == 0xFF) {
      if (i >= n) return 0;
      // A count byte of 02 means three groups, so 24 raw bytes follow.
      const size_t bytes = (size_t(in[i++]) + 1) * 8;
      // i is at most n here, so the unsigned subtraction cannot wrap.
      if (n - i < bytes || pos + bytes > out.size()) return 0;
      for (size_t j = 0; j < bytes; ++j) out[pos++] = in[i++];
      continue;
    }
    // Room for the whole group is tested once, so the loop below has to check only the input.
    if (pos + 8 > out.size()) return 0;
    for (size_t j = 0; j < 8; ++j) {
      if (b & (1u << j)) {
        if (i >= n) return 0;
        out[pos++] = in[i++];
      } else {
        out[pos++] = 0;
      }
    }
  }
  // A multiple of 8, so it can exceed the original size by up to 7 padding zeros: 10 bytes packed
  // come back as 16.
  return pos;
}

// The plain buffer may be larger than its content, so the length is passed separately. It is
// compared first, which keeps memcmp within the real output.
bool SameBytes(const std::vector<uint8_t>& plain, size_t length, std::span<const uint8_t> real) {
  return length == real.size() && std::memcmp(plain.data(), real.data(), length) == 0;
}

void Pack_Baseline(benchmark::State& state) {
  std::vector<uint8_t> in = Packet();
  // PlainPack indexes its output without a bounds test, so the buffer must be large enough
  // beforehand.
  std::vector<uint8_t> out(size_t(ZeroPacker::PackedBound(int64_t(in.size()))) + 16);
  ZeroPacker packer;
  int length = 0;
  packer.PackRetained(in, length);
  // The buffer is passed by reference, so the comparison sees the bytes that PlainPack writes,
  // whatever order the arguments are evaluated in.
  if (!SameBytes(out, PlainPack(in, out), packer.Output())) {
    state.SkipWithError("the plain packer's bytes differ from the packer's");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainPack(in, out));
    // Only the length goes to DoNotOptimize; this makes the compiler treat the bytes stored in
    // memory as used too.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

void Pack(benchmark::State& state) {
  std::vector<uint8_t> in = Packet();
  ZeroPacker packer;
  int length = 0;
  for (auto _ : state) {
    packer.PackRetained(in, length);
    benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

void Unpack_Baseline(benchmark::State& state) {
  std::vector<uint8_t> in = Packet();
  ZeroPacker packer;
  std::vector<uint8_t> packed = packer.Pack(in);
  // Unpacking rounds up to whole groups, at most 7 bytes more than the packet, so 8 extra are
  // enough.
  std::vector<uint8_t> out(in.size() + 8);
  int length = 0;
  packer.UnpackRetained(packed, length);
  if (!SameBytes(out, PlainUnpack(packed, out), packer.Output())) {
    state.SkipWithError("the plain unpacker's bytes differ from the packer's");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainUnpack(packed, out));
    benchmark::ClobberMemory();
  }
  // Counts unpacked bytes, not packed ones, so packing and unpacking speeds are on the same scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

void Unpack(benchmark::State& state) {
  std::vector<uint8_t> in = Packet();
  ZeroPacker packer;
  std::vector<uint8_t> packed = packer.Pack(in);
  int length = 0;
  for (auto _ : state) {
    // Unpacks into storage held by the packer, which is reused across iterations, just as the
    // baseline reuses its output vector.
    packer.UnpackRetained(packed, length);
    benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

BENCHMARK(Pack_Baseline);
BENCHMARK(Pack);
BENCHMARK(Unpack_Baseline);
BENCHMARK(Unpack);

}  // namespace
}  // namespace kestrel::net
