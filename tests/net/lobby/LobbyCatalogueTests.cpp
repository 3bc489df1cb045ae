// The generated lobby types as a whole (fresh and filled instances, unknown
// tags, fresh values) and hand-computed wire bytes for the shapes that are
// easy to get wrong: tag gaps, field-less types, booleans, string lists and
// nested lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/lobby/FilledMessage.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::net {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::FilledBody;
using testing::FilledMessage;

TEST(LobbyCatalogue, EveryTypeRoundTripsFreshAndFilled) {
  ASSERT_EQ(LobbyTypes().size(), 284u);
  for (const LobbyTypeInfo& info : LobbyTypes()) {
    auto fresh = info.create();
    EXPECT_FALSE(fresh->HasBits().Any()) << info.name;
    Bytes bare = fresh->EncodeToBytes();
    EXPECT_EQ(bare, (Bytes{0, 0})) << info.name;
    auto back = info.create();
    EXPECT_EQ(back->DecodeFrom(bare), 2) << info.name;
    EXPECT_FALSE(back->HasBits().Any()) << info.name;

    Bytes body = FilledBody(info);
    auto filled = info.create();
    EXPECT_EQ(filled->DecodeFrom(body), static_cast<int>(body.size())) << info.name;
    for (size_t p = 0; p < info.fields.size(); ++p) EXPECT_TRUE(filled->HasBits().Get(static_cast<int>(p))) << info.name;
    EXPECT_EQ(filled->EncodeToBytes(), body) << info.name;
  }
}

// Unknown tags of every wire kind, before, between and after the declared ones.
Bytes BodyWithStrangers(const LobbyTypeInfo& info) {
  const int last = info.fieldCount + 3;
  TaggedStream stream;
  TaggedWriter w(last);
  w.Open(stream);
  size_t next = 0;
  for (int tag = 0; tag < last; ++tag) {
    if (next < info.fields.size() && info.fields[next].tag == tag) {
      testing::WriteFilledField(w, info.fields[next++], 0);
      continue;
    }
    switch (tag % 4) {
      case 0: w.WriteInteger(3, tag); break;
      case 1: w.WriteInteger(-5000000000, tag); break;
      case 2: w.WriteString("stranger", tag); break;
      default: w.WriteIntegerList({1, 2}, tag); break;
    }
  }
  const int size = w.Close();
  return Bytes(stream.Buffer(), stream.Buffer() + size);
}

TEST(LobbyCatalogue, UndeclaredTagsOfEveryKindAreSkipped) {
  for (const LobbyTypeInfo& info : LobbyTypes()) {
    Bytes body = BodyWithStrangers(info);
    auto m = info.create();
    EXPECT_EQ(m->DecodeFrom(body), static_cast<int>(body.size())) << info.name;
    EXPECT_EQ(m->EncodeToBytes(), FilledBody(info)) << info.name;
  }
}

TEST(LobbyCatalogue, MakeFreshGivesEveryFieldAFreshValue) {
  for (const LobbyTypeInfo& info : LobbyTypes()) {
    auto m = FilledMessage(info);
    m->MakeFresh();
    EXPECT_FALSE(m->HasBits().Any()) << info.name;
    // Marked present again, scalars encode as 0, false and "" and lists not at all.
    TaggedStream stream;
    TaggedWriter expected(info.fieldCount);
    expected.Open(stream);
    for (size_t p = 0; p < info.fields.size(); ++p) {
      const LobbyFieldInfo& f = info.fields[p];
      switch (f.kind) {
        case LobbyFieldKind::Int64:
        case LobbyFieldKind::Bool: expected.WriteInteger(0, f.tag); break;
        case LobbyFieldKind::String: expected.WriteString("", f.tag); break;
        case LobbyFieldKind::Int64List:
        case LobbyFieldKind::StringList:
        case LobbyFieldKind::MessageList: break;
        case LobbyFieldKind::Message:
        case LobbyFieldKind::Bytes: {
          // No message and no array: encoding the field fails.
          m->HasBits().Set(static_cast<int>(p), true);
          EXPECT_THROW(m->EncodeToBytes(), TaggedFormatError) << info.name << " field " << f.tag;
          m->HasBits().Set(static_cast<int>(p), false);
          continue;
        }
      }
      m->HasBits().Set(static_cast<int>(p), true);
    }
    const int size = expected.Close();
    EXPECT_EQ(m->EncodeToBytes(), Bytes(stream.Buffer(), stream.Buffer() + size)) << info.name;
  }
}

TEST(LobbyCatalogue, TypesWithoutFieldsKeepNothingOfABodyWithFields) {
  Bytes body = FilledBody(*FindLobbyType("LobbyRecord079"));
  int fieldless = 0;
  for (const LobbyTypeInfo& info : LobbyTypes()) {
    if (!info.fields.empty()) continue;
    ++fieldless;
    auto m = info.create();
    EXPECT_EQ(m->DecodeFrom(body), static_cast<int>(body.size())) << info.name;
    EXPECT_FALSE(m->HasBits().Any()) << info.name;
    EXPECT_EQ(m->EncodeToBytes(), (Bytes{0, 0})) << info.name;
    EXPECT_EQ(m->ToString(), std::string(info.name) + "{}");
  }
  EXPECT_EQ(fieldless, 34);
}

TEST(LobbyCatalogue, GapTypesMapPresenceBitsByPosition) {
  LobbyRecord109 selections;
  selections.SetField9({5});
  Bytes wire = selections.EncodeToBytes();
  // one skip slot over tags 0 to 8, a data slot, then length 5, element size 4, the element
  EXPECT_EQ(wire, (Bytes{0x02, 0x00, 0x11, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x04, 0x05, 0x00, 0x00, 0x00}));
  LobbyRecord109 back(wire);
  EXPECT_TRUE(back.HasBits().Get(8));
  for (int bit = 0; bit < 8; ++bit) EXPECT_FALSE(back.HasBits().Get(bit)) << bit;
  EXPECT_EQ(back.GetField9(), std::vector<int64_t>{5});
  EXPECT_EQ(LobbyRecord109::FieldCount, 10);

  LobbyRecord234 result;
  result.SetField1(3);
  wire = result.EncodeToBytes();
  EXPECT_EQ(wire, (Bytes{0x02, 0x00, 0x01, 0x00, 0x08, 0x00}));
  LobbyRecord234 backResult(wire);
  EXPECT_TRUE(backResult.HasField1());
  EXPECT_FALSE(backResult.HasField2());

  Lobby1123Request change;
  change.SetField0(5);
  change.SetField2(1);
  change.SetField3(9);
  wire = change.EncodeToBytes();
  EXPECT_EQ(wire, (Bytes{0x04, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x04, 0x00, 0x14, 0x00}));
  Lobby1123Request backChange(wire);
  EXPECT_TRUE(backChange.HasBits().Get(0) && backChange.HasBits().Get(1) && backChange.HasBits().Get(2));
  EXPECT_FALSE(backChange.HasField4());
  EXPECT_EQ(backChange.GetField3(), 9);

  LobbyRecord251 seat;
  seat.SetField0(2);
  seat.SetField3(true);
  wire = seat.EncodeToBytes();
  EXPECT_EQ(wire, (Bytes{0x03, 0x00, 0x06, 0x00, 0x03, 0x00, 0x04, 0x00}));
  LobbyRecord251 backSeat(wire);
  EXPECT_TRUE(backSeat.HasField0() && backSeat.HasField3());
  EXPECT_FALSE(backSeat.HasField1());
  EXPECT_EQ(backSeat.GetField1(), nullptr);

  // The tags a gap type leaves out are skipped when they arrive.
  TaggedStream stream;
  TaggedWriter w(10);
  w.Open(stream);
  w.WriteInteger(70, 7);
  w.WriteInteger(80000, 8);
  w.WriteIntegerList({9}, 9);
  const int size = w.Close();
  Bytes eight(stream.Buffer(), stream.Buffer() + size);
  LobbyRecord109 withEight(eight);
  EXPECT_EQ(withEight.GetField7(), 70);
  EXPECT_EQ(withEight.GetField9(), std::vector<int64_t>{9});
  EXPECT_TRUE(withEight.HasBits().Get(7) && withEight.HasBits().Get(8));
  EXPECT_EQ(withEight.HasBits().Word(0), (1u << 7) | (1u << 8));
}

TEST(LobbyCatalogue, FieldLessTypesAndBooleansMatchTheirBytes) {
  Lobby1009Request bare;
  EXPECT_EQ(bare.EncodeToBytes(), (Bytes{0x00, 0x00}));

  Lobby1038Request player;
  player.SetField3(true);
  Bytes wire = player.EncodeToBytes();
  EXPECT_EQ(wire, (Bytes{0x02, 0x00, 0x05, 0x00, 0x04, 0x00}));  // inline 1 under tag 3
  EXPECT_TRUE(Lobby1038Request(wire).GetField3());

  Lobby304Request answer;
  answer.SetField1(false);
  wire = answer.EncodeToBytes();
  EXPECT_EQ(wire, (Bytes{0x02, 0x00, 0x01, 0x00, 0x02, 0x00}));  // inline 0 under tag 1
  Lobby304Request backAnswer(wire);
  EXPECT_TRUE(backAnswer.HasField1());
  EXPECT_FALSE(backAnswer.GetField1());

  Lobby1017Request second;
  second.SetField1(4);
  wire = second.EncodeToBytes();
  EXPECT_EQ(wire, (Bytes{0x02, 0x00, 0x01, 0x00, 0x0A, 0x00}));
  EXPECT_FALSE(Lobby1017Request(wire).HasField0());
}

TEST(LobbyCatalogue, StringListsAndNestedListsMatchTheirBytes) {
  LobbyRecord233 entry;
  entry.SetField9({"ab", ""});
  Bytes wire = entry.EncodeToBytes();
  EXPECT_EQ(wire, (Bytes{0x02, 0x00, 0x11, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x61,
                         0x62, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(LobbyRecord233(wire).GetField9(), (std::vector<std::string>{"ab", ""}));

  auto member = std::make_shared<LobbyRecord108>();
  member->SetField0(7);
  member->SetField2("x");
  auto side = std::make_shared<LobbyRecord105>();
  side->SetField0(1);
  side->SetField3({member});
  auto first = std::make_shared<LobbyRecord214>();
  first->SetField0(3);
  Lobby1014Request start;
  start.SetField0(1);
  start.SetField5(side);
  start.SetField7({first});
  wire = start.EncodeToBytes();
  const Bytes memberBytes{0x03, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x78};
  Bytes sideBytes{0x03, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00};
  sideBytes.insert(sideBytes.end(), memberBytes.begin(), memberBytes.end());
  Bytes expected{0x05, 0x00, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x1D, 0x00, 0x00, 0x00};
  expected.insert(expected.end(), sideBytes.begin(), sideBytes.end());
  expected.insert(expected.end(), {0x08, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00});
  EXPECT_EQ(wire, expected);

  Lobby1014Request back(wire);
  ASSERT_NE(back.GetField5(), nullptr);
  ASSERT_EQ(back.GetField5()->GetField3().size(), 1u);
  EXPECT_EQ(back.GetField5()->GetField3()[0]->GetField2(), "x");
  EXPECT_FALSE(back.HasField6());
  ASSERT_EQ(back.GetField7().size(), 1u);
  EXPECT_EQ(back.GetField7()[0]->GetField0(), 3);
}

TEST(LobbyCatalogue, EmptyListsAndEmptyValuesTravelAsTheRulesSay) {
  // An empty list is present locally and absent on the wire.
  Lobby1014Request start;
  start.SetField7({});
  EXPECT_TRUE(start.HasField7());
  Bytes wire = start.EncodeToBytes();
  Lobby1014Request back(wire);
  EXPECT_FALSE(back.HasField7());
  EXPECT_TRUE(back.GetField7().empty());

  LobbyRecord079 profile;
  profile.SetField8({});
  wire = profile.EncodeToBytes();
  EXPECT_FALSE(LobbyRecord079(wire).HasField8());

  LobbyRecord250 table;
  table.SetField1({});
  table.SetField4(2);
  wire = table.EncodeToBytes();
  EXPECT_FALSE(LobbyRecord250(wire).HasField1());

  Lobby1073Request request;
  request.SetField1({});
  request.SetField2("");
  wire = request.EncodeToBytes();
  Lobby1073Request backRequest(wire);
  EXPECT_FALSE(backRequest.HasField1());
  EXPECT_TRUE(backRequest.HasField2());
  EXPECT_EQ(backRequest.GetField2(), "");

  // A present nested record without fields stays present, with nothing inside.
  LobbyRecord111 registry;
  registry.SetField0(1);
  wire = registry.EncodeToBytes();
  LobbyRecord111 without(wire);
  EXPECT_FALSE(without.HasField4());
  EXPECT_EQ(without.GetField4(), nullptr);
  registry.SetField4(std::make_shared<LobbyRecord113>());
  wire = registry.EncodeToBytes();
  LobbyRecord111 withEmpty(wire);
  EXPECT_TRUE(withEmpty.HasField4());
  ASSERT_NE(withEmpty.GetField4(), nullptr);
  EXPECT_FALSE(withEmpty.GetField4()->HasBits().Any());

  // Bytes: an empty array travels as length 0; no array cannot be sent.
  Lobby13Response reply;
  reply.SetField0(std::vector<uint8_t>{});
  wire = reply.EncodeToBytes();
  EXPECT_EQ(wire, (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  Lobby13Response backReply(wire);
  ASSERT_TRUE(backReply.GetField0().has_value());
  EXPECT_TRUE(backReply.GetField0()->empty());
  reply.SetField0(std::nullopt);
  EXPECT_THROW(reply.EncodeToBytes(), TaggedFormatError);
}

TEST(LobbyCatalogue, SignInTextsStayOutOfTheTextForm) {
  Lobby9Request signIn;
  signIn.SetField0("sign-in-secret");
  Lobby10Request session;
  session.SetField0("session-secret");
  Lobby9Response issued;
  issued.SetField0(0);
  issued.SetField1("issued-secret");
  Lobby10Response renewed;
  renewed.SetField0(3);
  renewed.SetField1("renewed-secret");
  for (const TaggedMessage* m : std::initializer_list<const TaggedMessage*>{&signIn, &session, &issued, &renewed}) {
    const std::string text = m->ToString();
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_NE(text.find("***"), std::string::npos) << text;
  }
  EXPECT_NE(renewed.ToString().find("0=3"), std::string::npos);  // the result code is no secret
}

TEST(LobbyCatalogue, PushesAreFlaggedAmongTheRequestTypes) {
  struct Case {
    const char* name;
    bool push;
  } cases[] = {{"Lobby1014Request", true}, {"Lobby14Request", true}, {"Lobby408Request", true},
               {"Lobby11Request", true},   {"Lobby1024Request", false}, {"Lobby9Request", false},
               {"Lobby406Request", false}, {"Lobby1110Response", false}, {"LobbyRecord109", false}};
  for (const Case& c : cases) {
    const LobbyTypeInfo* info = FindLobbyType(c.name);
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_EQ(info->push, c.push) << c.name;
  }
}

}  // namespace
}  // namespace kestrel::net
