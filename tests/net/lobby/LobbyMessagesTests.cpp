#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/lobby.gen.h"
#include "support/TempDir.h"

namespace kestrel::net {
namespace {

using Bytes = std::vector<uint8_t>;

template <class T>
Bytes Enc(T& m) {
  return m.EncodeToBytes();
}

TEST(LobbyMessages, RecordsWithTagGapsMatchTheirGoldenBytes) {
  LobbyRecord010 r10;
  r10.SetField2(7);
  Bytes b10 = Enc(r10);
  EXPECT_EQ(b10, (Bytes{0x02, 0x00, 0x03, 0x00, 0x10, 0x00}));
  LobbyRecord010 back10(b10);
  EXPECT_TRUE(back10.HasField2());
  EXPECT_FALSE(back10.HasField1());
  EXPECT_EQ(back10.GetField2(), 7);
  EXPECT_EQ(LobbyRecord010::FieldCount, 3);

  LobbyRecord019 r19;
  r19.SetField1(5);
  r19.SetField2(7);
  EXPECT_EQ(Enc(r19), (Bytes{0x03, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x10, 0x00}));

  LobbyRecord018 r18;
  r18.SetField0(5);
  r18.SetField2({1, 2});
  Bytes b18 = Enc(r18);
  EXPECT_EQ(b18, (Bytes{0x03, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x04, 0x01, 0x00,
                        0x00, 0x00, 0x02, 0x00, 0x00, 0x00}));
  LobbyRecord018 back18(b18);
  EXPECT_EQ(back18.GetField2(), (std::vector<int64_t>{1, 2}));
  r18.SetField2({});
  EXPECT_EQ(Enc(r18), (Bytes{0x01, 0x00, 0x0C, 0x00}));
  EXPECT_TRUE(r18.HasField2());  // set locally, yet not sent
}

TEST(LobbyMessages, TagsATypeDoesNotDeclareAreSkipped) {
  // tags 0, 1, 2 as written by a newer peer; LobbyRecord019 knows only 1 and 2
  TaggedStream stream;
  TaggedWriter w(12);
  w.Open(stream);
  for (int t = 0; t < 12; ++t) w.WriteInteger(100 + t, t);
  int size = w.Close();
  Bytes body(stream.Buffer(), stream.Buffer() + size);

  LobbyRecord019 r19(body);
  EXPECT_EQ(r19.GetField1(), 101);
  EXPECT_EQ(r19.GetField2(), 102);
  LobbyRecord002 r2(body);  // tag 11 is unknown to it
  EXPECT_EQ(r2.GetField10(), 110);
  EXPECT_TRUE(r2.HasField0());
  Lobby148Response r148(body);  // tags 2 to 11 are unknown to it
  EXPECT_EQ(r148.GetField1(), 101);
  Lobby144Request bare(body);
  EXPECT_FALSE(bare.HasBits().Any());
  EXPECT_EQ(bare.DecodeFrom(body), size);
  EXPECT_EQ(Enc(bare), (Bytes{0, 0}));
}

TEST(LobbyMessages, PresentValuesThatLookEmptyStillTravel) {
  Lobby155Request b;
  b.SetField1(false);
  Bytes wire = Enc(b);
  EXPECT_EQ(wire, (Bytes{0x02, 0x00, 0x01, 0x00, 0x02, 0x00}));
  Lobby155Request back(wire);
  EXPECT_TRUE(back.HasField1());
  EXPECT_FALSE(back.GetField1());

  LobbyRecord001 r1;
  r1.SetField10(std::make_shared<LobbyRecord008>());
  wire = Enc(r1);
  EXPECT_EQ(Bytes(wire.end() - 6, wire.end()), (Bytes{0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));
  LobbyRecord001 back1(wire);
  ASSERT_TRUE(back1.HasField10());
  EXPECT_FALSE(back1.GetField10()->HasBits().Any());

  Lobby143Request text;
  text.SetField0("");
  Bytes textWire = Enc(text);
  Lobby143Request backText(textWire);
  EXPECT_TRUE(backText.HasField0());
  EXPECT_EQ(backText.GetField0(), "");

  LobbyRecord012 r12;
  r12.SetField1(nullptr);  // a present nested field without a message cannot be sent
  EXPECT_THROW(Enc(r12), TaggedFormatError);
}

TEST(LobbyMessages, SkipSlotStandsForTheOneAbsentField) {
  auto element = [](const char* id) {
    auto e = std::make_shared<LobbyRecord012>();
    e->SetField0(id);
    return e;
  };
  Lobby107Response m;
  m.SetField0(1);
  m.SetField1(2);
  m.SetField2({element("10"), element("11")});
  m.SetField3({-1, 5});
  m.SetField4(4);
  m.SetField6(6);
  Bytes wire = Enc(m);
  // count 7: slots of tags 0-4, the skip word 1 for tag 5, the slot of tag 6
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 16),
            (Bytes{0x07, 0x00, 0x04, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x0E, 0x00}));
  Lobby107Response back(wire);
  EXPECT_FALSE(back.HasField5());
  EXPECT_EQ(back.GetField6(), 6);
  ASSERT_EQ(back.GetField2().size(), 2u);
  EXPECT_EQ(back.GetField2()[1]->GetField0(), "11");

  Lobby152Response onlyList;
  onlyList.SetField1({std::make_shared<LobbyRecord006>(), std::make_shared<LobbyRecord006>()});
  Bytes listWire = Enc(onlyList);
  Lobby152Response list(listWire);
  EXPECT_FALSE(list.HasField0());
  EXPECT_EQ(list.GetField1().size(), 2u);
}

TEST(LobbyMessages, PooledMessageKeepsOldValuesOfAbsentFields) {
  Lobby158Response m;
  auto e = std::make_shared<LobbyRecord007>();
  e->SetField0(3);
  m.SetField0({e});
  Bytes first = Enc(m);
  Lobby158Response second;
  second.SetField1({e});
  Bytes other = Enc(second);

  Lobby158Response pooled;
  pooled.DecodeFrom(first);
  pooled.DecodeFrom(other);
  EXPECT_FALSE(pooled.HasField0());
  EXPECT_EQ(pooled.GetField0().size(), 1u);  // the earlier message's list is still there
  EXPECT_TRUE(pooled.HasField1());
}

TEST(LobbyMessages, TextFormShowsFieldsInTagOrderButNotCredentials) {
  LobbyRecord019 r;
  r.SetField1(5);
  r.SetField2(7);
  EXPECT_EQ(r.ToString(), "LobbyRecord019{1=5, 2=7}");
  LobbyRecord009 list;
  auto a = std::make_shared<LobbyRecord016>();
  a->SetField0("k");
  a->SetField1(1);
  list.SetField1({a, a});
  EXPECT_EQ(list.ToString(), "LobbyRecord009{0=, 1=[LobbyRecord016{0=k, 1=1}LobbyRecord016{0=k, 1=1}]}");

  auto signIn = std::make_shared<LobbyRecord001>();
  signIn->SetField1("sign-in-secret");
  Lobby103Request request;
  request.SetField0(signIn);
  request.SetField1("session-secret");
  std::string text = request.ToString();
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_NE(text.find("***"), std::string::npos);
  EXPECT_EQ(Lobby116Request().ToString(), "Lobby116Request{}");
}

TEST(LobbyMessages, ProtocolClassesNameTheirTypes) {
  static_assert(std::is_same_v<Lobby103::Request, Lobby103Request>);
  static_assert(std::is_same_v<Lobby103::Response, Lobby103Response>);
  static_assert(std::is_same_v<Lobby101::Response, Lobby101Response>);
  static_assert(std::is_same_v<Lobby146::Response, LobbyRecord079>);
  static_assert(std::is_same_v<Lobby144::Request, Lobby144Request>);
  static_assert(Lobby144Request::FieldCount == 0 && LobbyRecord079::FieldCount == 15);
  const LobbyTypeInfo* header = FindLobbyType("LobbyRecord248");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->role, LobbyRole::Header);
  EXPECT_EQ(FindLobbyType("LobbyRecord079")->tag, -1);  // never registered for tag 146
  EXPECT_EQ(FindLobbyType("Lobby110Response")->tag, 110);
  EXPECT_EQ(FindLobbyType("Nope"), nullptr);
}

TEST(LobbyMessages, HeaderAndBodyShareOneStream) {
  TaggedStream stream;
  LobbyRecord248 header;
  header.SetField0(101);
  header.SetField1(0);
  Lobby101Response body;
  body.SetField0(40000);
  int hs = header.Encode(stream);
  body.Encode(stream);
  Bytes packet(stream.Buffer(), stream.Buffer() + stream.Position());
  EXPECT_EQ(Bytes(packet.begin(), packet.begin() + hs), (Bytes{0x02, 0x00, 0xCC, 0x00, 0x02, 0x00}));
  LobbyRecord248 h;
  int offset = h.DecodeFrom(packet, static_cast<int>(packet.size()), 0);
  EXPECT_TRUE(h.HasField1());
  EXPECT_EQ(h.GetField1(), 0);
  auto made = LobbyProtocolTable::CreateMessage<Lobby101Response>(packet, static_cast<int>(packet.size()) - offset, offset);
  EXPECT_EQ(made->GetField0(), 40000);
  Bytes cut(packet.begin(), packet.end() - 1);
  EXPECT_THROW(LobbyProtocolTable::CreateMessage<Lobby101Response>(cut, static_cast<int>(cut.size()) - offset, offset),
               TaggedFormatError);
}

// ---- every type of the schema, against bytes built independently of the generated code

struct SchemaType {
  std::vector<std::pair<int, std::string>> fields;  // tag, kind
};

std::map<std::string, SchemaType> LoadSchema() {
  std::ifstream in(testing::SourceDir() / "src/net/lobby/schema/lobby.schema");
  std::map<std::string, SchemaType> types;
  std::string line, current;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string head;
    words >> head;
    if (head == "type") {
      words >> current;
      types[current];
    } else if (head == "field") {
      int tag;
      std::string kind;
      words >> tag >> kind;
      types[current].fields.emplace_back(tag, kind);
    }
  }
  return types;
}

// Writes a body with every field present, the way the wire rules describe it.
int WriteFull(const std::map<std::string, SchemaType>& schema, const std::string& name, TaggedStream& s, int depth) {
  const SchemaType& t = schema.at(name);
  int fieldCount = t.fields.empty() ? 0 : t.fields.back().first + 1;
  TaggedWriter w(fieldCount);
  w.Open(s);
  for (auto [tag, kind] : t.fields) {
    int64_t v = 1000 * tag + 40000 + depth;
    if (kind == "int64") {
      w.WriteInteger(tag % 2 ? -v : v * v * v, tag);
    } else if (kind == "bool") {
      w.WriteBoolean(tag % 2 == 0, tag);
    } else if (kind == "string") {
      w.WriteString("s" + std::to_string(v), tag);
    } else if (kind == "int64[]") {
      w.WriteIntegerList({1, -2, v}, tag);
    } else if (kind == "string[]") {
      w.WriteStringList({"a", ""}, tag);
    } else if (kind == "bytes") {
      const std::vector<uint8_t> bytes{0, 1, static_cast<uint8_t>(tag)};
      w.WriteBytes(&bytes, tag);
    } else {
      bool list = kind.ends_with("[]");
      std::string element = list ? kind.substr(0, kind.size() - 2) : kind;
      int count = list ? 2 : 1;
      int start = s.Position();
      if (list) w.WriteUInt32(0);
      for (int i = 0; i < count; ++i) {
        int at = s.Position();
        w.WriteUInt32(0);
        int size = WriteFull(schema, element, s, depth + 1);
        for (int b = 0; b < 4; ++b) s.SetByte(at + b, static_cast<uint8_t>(size >> (8 * b)));
      }
      if (list) {
        int length = s.Position() - start - 4;
        for (int b = 0; b < 4; ++b) s.SetByte(start + b, static_cast<uint8_t>(length >> (8 * b)));
      }
      w.WriteTag(tag, 0);
    }
  }
  return w.Close();
}

TEST(LobbyMessages, EveryTypeDecodesAndReencodesAFullBody) {
  auto schema = LoadSchema();
  ASSERT_EQ(schema.size(), LobbyTypes().size());
  for (const LobbyTypeInfo& info : LobbyTypes()) {
    ASSERT_TRUE(schema.count(info.name)) << info.name;
    const SchemaType& t = schema.at(info.name);
    TaggedStream s;
    int size = WriteFull(schema, info.name, s, 0);
    Bytes body(s.Buffer(), s.Buffer() + size);

    auto m = info.create();
    EXPECT_EQ(m->DecodeFrom(body), size) << info.name;
    for (size_t p = 0; p < t.fields.size(); ++p) EXPECT_TRUE(m->HasBits().Get(static_cast<int>(p))) << info.name;
    EXPECT_EQ(m->EncodeToBytes(), body) << info.name;
    EXPECT_FALSE(m->ToString().empty());
    // A cut body fails without leaving fields present.
    if (size > 2) {
      Bytes cut(body.begin(), body.end() - 1);
      auto c = info.create();
      EXPECT_THROW(c->DecodeFrom(cut), TaggedFormatError) << info.name;
      EXPECT_FALSE(c->HasBits().Any()) << info.name;
    }
  }
}

}  // namespace
}  // namespace kestrel::net
