/*
 * Tests the path from a numeric tag to a decoded message, along with the helpers around it.
 * Registry gives access to the one shared table, whose entries bind a tag to a request type, a
 * response type, both or neither; decoding looks up the entry and lets its factory make or refill
 * an object. Other tests build their own table, name list or message pool, so their changes stay
 * out of the shared table.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "net/lobby/LobbyMessagePool.h"
#include "net/lobby/LobbyProtocolRegistry.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::net {
namespace {

const LobbyProtocolTable& Registry() { return LobbyProtocolRegistry::Instance().Table(); }

std::vector<uint8_t> Encoded(TaggedMessage& m) { return m.EncodeToBytes(); }

TEST(LobbyProtocolRegistryTest, RegistersEveryTagWithItsKinds) {
  const LobbyProtocolTable& t = Registry();
  EXPECT_EQ(t.Count(), 171);
  int requests = 0, responses = 0;
  for (const auto& [tag, entry] : t.Entries()) {
    requests += entry.request.present;
    responses += entry.response.present;
  }
  // A tag with both kinds adds two and a tag with neither, such as 7, adds none, so this total of
  // 231 differs from the 171 tags.
  EXPECT_EQ(requests + responses, 61 * 2 + 106 + 3);
  struct Case {
    int tag;
    bool request, response;
  } cases[] = {{143, true, true}, {146, true, false}, {13, false, true}, {101, false, true},
               {7, false, false}, {1044, true, false}, {1113, true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(t.HasRequest(c.tag), c.request) << c.tag;
    EXPECT_EQ(t.HasResponse(c.tag), c.response) << c.tag;
  }
  EXPECT_FALSE(t.Contains(6));
  // An unknown tag throws here, while Contains just answers false. Tag 7 is different: it is
  // registered but has no kinds.
  EXPECT_THROW(t.GetEntry(6), std::out_of_range);
  EXPECT_EQ(t.GetTag<LobbyProtocol<1013>>(), 1013);
  EXPECT_THROW(t.GetTag<LobbyProtocol<6>>(), std::out_of_range);
}

TEST(LobbyProtocolRegistryTest, EveryGeneratedRequestAndResponseTypeIsBoundToItsTag) {
  // Catches a schema and registration table that drift apart.
  for (const LobbyTypeInfo& info : LobbyTypes()) {
    // Types in other roles are not bound to a tag as request or response, so they are skipped.
    // GetEntry throws if a generated type's tag was never registered.
    if (info.role != LobbyRole::Request && info.role != LobbyRole::Response) continue;
    const auto& entry = Registry().GetEntry(info.tag);
    const auto& binding = info.role == LobbyRole::Request ? entry.request : entry.response;
    ASSERT_TRUE(binding.present) << info.name;
    ASSERT_NE(binding.factory, nullptr) << info.name;
    EXPECT_EQ(binding.factory->Name(), info.name);
  }
  // The record declared as tag 146's answer is not registered for it.
  EXPECT_FALSE(Registry().HasResponse(146));
}

TEST(LobbyProtocolRegistryTest, BindingsOfOneTypeShareOneFactory) {
  LobbyProtocolTable table;
  table.SetRequest<Lobby143Request>(1);
  table.SetRequest<Lobby143Request>(2);
  EXPECT_EQ(table.GetEntry(1).request.factory, table.GetEntry(2).request.factory);
  // The factory is shared even between separate tables, so it goes with the message type and not
  // with the table or tag.
  EXPECT_EQ(table.GetEntry(1).request.factory, Registry().GetEntry(143).request.factory);
  // Tag 1 already holds a request binding, which does not prevent giving it a protocol type.
  // Giving the same one a second time throws.
  table.SetProtocol<LobbyProtocol<1>>(1);
  EXPECT_THROW(table.SetProtocol<LobbyProtocol<1>>(1), std::invalid_argument);
}

TEST(LobbyProtocolTableTest, DecodesTheBodyAsTheTagsType) {
  Lobby146Request request;
  auto bytes = Encoded(request);
  std::unique_ptr<TaggedMessage> none;
  // With a null reuse pointer the decoder creates the object itself.
  auto m = Registry().DecodeRequest(146, none, bytes, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(dynamic_cast<Lobby146Request*>(m.get()), nullptr);
  // No request type (marker only, or response only): none.
  EXPECT_EQ(Registry().DecodeRequest(7, none, bytes, 0), nullptr);
  EXPECT_EQ(Registry().DecodeRequest(13, none, bytes, 0), nullptr);
  // Callers must tell two outcomes apart: a registered tag without a request type yields null, an
  // unregistered tag throws.
  EXPECT_THROW(Registry().DecodeRequest(6, none, bytes, 0), std::out_of_range);
}

TEST(LobbyProtocolTableTest, AReuseObjectIsFilledOrLeftAlone) {
  Lobby143Response answer;
  answer.SetField0(77);
  auto bytes = Encoded(answer);

  // The reuse pointer is passed by reference. On success the object moves into the result, so the
  // caller gets the same address back without a new allocation.
  std::unique_ptr<TaggedMessage> reuse = std::make_unique<Lobby143Response>();
  TaggedMessage* raw = reuse.get();
  auto m = Registry().DecodeResponse(143, reuse, bytes, static_cast<int>(bytes.size()), 0);
  ASSERT_EQ(m.get(), raw);
  EXPECT_EQ(static_cast<Lobby143Response*>(m.get())->GetField0(), 77);
  // Decoded again from a body without field 0: the reused object starts fresh.
  Lobby143Response none0;
  auto empty = Encoded(none0);
  // Here m is both the reuse argument and the target of the assignment. This works because the
  // decoder has emptied m by then; otherwise the assignment would delete the object just returned.
  m = Registry().DecodeResponse(143, m, empty, 0);
  ASSERT_EQ(m.get(), raw);
  EXPECT_EQ(static_cast<Lobby143Response*>(m.get())->GetField0(), 0);

  std::unique_ptr<TaggedMessage> wrong = std::make_unique<Lobby101Response>();
  try {
    Registry().DecodeResponse(143, wrong, bytes, 0);
    FAIL() << "a reuse object of another type was accepted";
  } catch (const TaggedFormatError& e) {
    const std::string text = e.what();
    // The message must name both the type offered and the type the tag expects.
    EXPECT_NE(text.find("Lobby101Response"), std::string::npos) << text;
    EXPECT_NE(text.find("Lobby143Response"), std::string::npos) << text;
  }
  EXPECT_NE(wrong, nullptr);  // still the caller's, to give back

  // A tag without a response type returns none and keeps the reuse object untouched.
  std::unique_ptr<TaggedMessage> kept = std::make_unique<Lobby143Response>();
  EXPECT_EQ(Registry().DecodeResponse(146, kept, bytes, 0), nullptr);
  EXPECT_NE(kept, nullptr);
}

TEST(LobbyProtocolTableTest, MalformedBodiesRaiseTheFormatError) {
  std::vector<uint8_t> bytes = {0x05, 0x00, 0x02};
  std::unique_ptr<TaggedMessage> none;
  EXPECT_THROW(Registry().DecodeRequest(143, none, bytes, 0), TaggedFormatError);
}

TEST(LobbyProtocolTableTest, MillisecondsRoundHalfToEven) {
  struct Case {
    // Exact halves go to the even neighbour: 0.5 ms gives 0, 1.5 gives 2, 2.5 gives 2 and -1.5
    // gives -2. One nanosecond past the half, as in 2500001, rounds up to 3. The last case is too
    // large for a double to hold to the nanosecond.
    int64_t ns, ms;
  } cases[] = {{0, 0},          {499999, 0},  {500000, 0},  {500001, 1},   {1500000, 2},
               {2500000, 2},    {2500001, 3}, {-500000, 0}, {-1500000, -2}, {1700000000123456789, 1700000000123}};
  for (const Case& c : cases) EXPECT_EQ(LobbyProtocolTable::RoundToMilliseconds(c.ns), c.ms) << c.ns;
  const int64_t now = LobbyProtocolTable::NowMilliseconds();
  EXPECT_GT(now, 1600000000000);  // after 2020
}

TEST(LobbyProtocolNamesTest, NamesEveryTagButTheUnnamedOnes) {
  LobbyProtocolNames names;
  // Of the 171 registered tags 25 have no name: the four listed singly below and the 21 from 401
  // to 421.
  EXPECT_EQ(names.Count(), 146);
  std::set<int> seen;
  for (const auto& [tag, entry] : Registry().Entries()) {
    const bool unnamed = tag == 13 || tag == 14 || tag == 502 || tag == 503 || (tag >= 401 && tag <= 421);
    // Zero is the answer for a name that is not known, so it cannot serve as a named tag.
    EXPECT_EQ(names.GetTag("Lobby" + std::to_string(tag)), unnamed ? 0 : tag) << tag;
  }
  EXPECT_EQ(names.GetTag("no such protocol"), 0);
  EXPECT_EQ(names.GetTag(""), 0);
}

TEST(LobbyMessagePoolTest, MessagesComeBackOnlyForTheSameTypeAndLength) {
  LobbyMessagePool pool;
  auto m = std::make_unique<Lobby143Response>();
  TaggedMessage* raw = m.get();
  pool.ReturnMessage(std::move(m), 120);
  pool.ReturnMessage(nullptr, 120);
  // Type and length together form the key: a length off by one misses, and so does another type
  // with the right length.
  EXPECT_EQ(pool.GetMessage(typeid(Lobby143Response), 121), nullptr);
  EXPECT_EQ(pool.GetMessage(typeid(Lobby101Response), 120), nullptr);
  EXPECT_EQ(pool.GetMessage(typeid(Lobby143Response), 120).get(), raw);
  // Getting a message takes it out of the pool, so the second request finds nothing.
  EXPECT_EQ(pool.GetMessage(typeid(Lobby143Response), 120), nullptr);
}

TEST(LobbyMessagePoolTest, AReturnedHeaderComesBackReset) {
  LobbyMessagePool pool;
  auto h = pool.GetHeader();
  h->SetField0(143);
  h->SetField1(12);
  h->SetField2(5);
  LobbyRecord248* raw = h.get();
  pool.ReturnHeader(std::move(h));
  auto again = pool.GetHeader();
  ASSERT_EQ(again.get(), raw);
  EXPECT_EQ(again->GetField0(), 0);
  EXPECT_EQ(again->GetField1(), 0);
  // The presence flags must be cleared as well as the values, since a field set to 0 still differs
  // from one never set.
  EXPECT_FALSE(again->HasField0() || again->HasField1() || again->HasField2());
  auto p = pool.GetPacker();
  ZeroPacker* packer = p.get();
  pool.ReturnPacker(std::move(p));
  EXPECT_EQ(pool.GetPacker().get(), packer);
  // Puts a header back first, so that ClearAll has one to drop.
  pool.ReturnHeader(std::move(again));
  pool.ClearAll();
  EXPECT_EQ(pool.HeaderCount(), 0);
}

}  // namespace
}  // namespace kestrel::net
