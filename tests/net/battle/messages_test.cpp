/*
 * Pins the wire form of generated message shapes and the rules of the handler registry. A message
 * is its id followed by its fields, with a mask in front when some of them are optional, and a
 * resumable decoder reads the body back from a byte queue. The registry finds a handler by id;
 * that handler creates the message object and passes it to the registered function. Compile-time
 * checks at the end fix which handler signatures are accepted.
 */
#include <gtest/gtest.h>

#include "BattleTestUtil.h"
#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "tests/net/battle/shapes.gen.h"

namespace kestrel::net::test {
namespace {

using namespace shapes;
using Outcome = CoroutineDecoder::Outcome;

TEST(BattleMessageShapeTest, AMessageWithoutFieldsIsItsIdAloneAndHasNoReader) {
  ShapeEmpty empty;
  EXPECT_EQ(OnWire(empty), (Bytes{0x9B, 0x59}));
  EXPECT_FALSE(empty.CreateReader());
  // With no reader there is nothing to wait for, so an empty input already completes.
  EXPECT_EQ(Feed(empty, {}).outcome, Outcome::Complete);
  EXPECT_EQ(OnWire(BattleMessage2000()), (Bytes{0x87, 0xD0}));
}

TEST(BattleMessageShapeTest, NineAndTenOptionalFieldsTakeTwoMaskBytes) {
  ShapeNine nine;
  // Mask bits follow field order from the low bit up, so F9 is bit 0 of the second byte. The
  // expected bytes leave out the id.
  nine.Data.F9 = NetU8(5);
  ExpectRoundTrip(nine, {0x00, 0x01, 5});
  ShapeTen ten;
  ten.Data.F10 = NetU32(1);
  ExpectRoundTrip(ten, {0x00, 0x02, 1, 0, 0, 0});
  ten.Data.F1 = NetU8(2);
  ten.Data.F8 = NetU8(3);
  // F1 and F8 are bits 0 and 7 of the first byte, giving 0x81; F10 is bit 1 of the second, giving
  // 0x02. The values follow in field order, whatever the order they were set in.
  ExpectRoundTrip(ten, {0x81, 0x02, 2, 3, 1, 0, 0, 0});
  ExpectRoundTrip(ShapeTen(), {0x00, 0x00});
}

TEST(BattleMessageShapeTest, AnOptionalFieldBetweenRequiredOnesKeepsItsPlace) {
  ShapeMiddle m;
  m.Data.F1 = 1;
  m.Data.F3 = 3;
  // Just the optional F2 has a mask bit; F1 and F3 are written regardless, four bytes each, low
  // byte first.
  ExpectRoundTrip(m, {0x00, 1, 0, 0, 0, 3, 0, 0, 0});
  m.Data.F2.emplace().A = 7;
  // F2 brings a mask of its own: 0x00 because B is absent, then A as 7.
  ExpectRoundTrip(m, {0x01, 1, 0, 0, 0, 0x00, 7, 3, 0, 0, 0});
  m.Data.F2->B = NetU16(0x0102);
  // Setting B changes the nested mask to 0x01 and leaves the outer one alone. 0x0102 is written as
  // 2, 1.
  ExpectRoundTrip(m, {0x01, 1, 0, 0, 0, 0x01, 7, 2, 1, 3, 0, 0, 0});
  // A fresh message reads an absent field back as absent.
  ShapeMiddle back;
  ASSERT_EQ(Feed(back, {0x00, 1, 0, 0, 0, 3, 0, 0, 0}).outcome, Outcome::Complete);
  EXPECT_FALSE(back.Data.F2.has_value());
}

TEST(BattleMessageShapeTest, FreshMessagesWriteTheirConstructorValues) {
  ShapeDefaults d;
  ExpectRoundTrip(d, {0x01, 0x65, 0x00, 0x00, 0x00});
  ShapeDefaults back;
  ASSERT_EQ(Feed(back, {0x01, 0x65, 0x00, 0x00, 0x00}).outcome, Outcome::Complete);
  // A list read with a count of zero is present and empty, which is not the same as having no
  // array.
  EXPECT_TRUE(back.Data.F3.HasArray());
  EXPECT_EQ(back.ToString(), "ShapeDefaults{F1=1, F2=101, F3=[], F4=\"\"}");
}

TEST(BattleMessageShapeTest, MessagesFollowEachOtherWithNothingBetween) {
  ShapeSame a;
  a.Data.F1 = 1;
  ShapeSameToo b;
  b.Data.F1 = 2;
  b.Data.F2 = true;
  Bytes stream = Concat({OnWire(a), OnWire(b)});
  EXPECT_EQ(stream, (Bytes{0x9B, 0x5E, 1, 0, 0, 0, 0, 0x9B, 0x5F, 2, 0, 0, 0, 1}));
  // One layout, two types: the bodies are the same bytes.
  EXPECT_EQ(Written(a), (Bytes{1, 0, 0, 0, 0}));
  NetByteQueue queue;
  queue.Append(stream);
  // The decoder reads a body alone, so the two id bytes have to come off the queue before each
  // Start.
  ASSERT_EQ(queue.Read(2), (Bytes{0x9B, 0x5E}));
  ShapeSame first;
  CoroutineDecoder d;
  d.Start(first, queue);
  ASSERT_EQ(d.Step(), Outcome::Complete);
  EXPECT_TRUE(first == a);
  ASSERT_EQ(queue.Read(2), (Bytes{0x9B, 0x5F}));
  ShapeSameToo second;
  d.Start(second, queue);
  ASSERT_EQ(d.Step(), Outcome::Complete);
  EXPECT_TRUE(second == b);
}

// Registers two message types that share one id; the separate counters show which of the two
// functions ran.
class Handlers final : public IBattleHandlerObject {
 public:
  int first = 0;
  int second = 0;
  void RegisterHandlers(BattleMessageRegistry& r) override {
    r.Add<ShapeFirst>(this, [this](BattleSocketClient&, ShapeFirst&) { ++first; });
    r.Add<ShapeFirstB>(this, [this](BattleSocketClient&, ShapeFirstB&) { ++second; });
  }
};

int gStaticCalls = 0;
void OnEmpty(BattleSocketClient&, ShapeEmpty&) { ++gStaticCalls; }
void RegisterStatics(BattleMessageRegistry& r) { r.AddStatic<ShapeEmpty>(&OnEmpty); }

TEST(BattleMessageRegistryTest, TheFirstHandlerOfASharedIdKeepsIt) {
  BattleMessageRegistry registry;
  Handlers handlers;
  registry.RegisterHandlers(&handlers);
  auto handler = registry.Find(ShapeFirst::MessageId);
  ASSERT_TRUE(handler);
  std::unique_ptr<IBattleMessage> m = handler->CreateMessage();
  EXPECT_NE(dynamic_cast<ShapeFirst*>(m.get()), nullptr);
  handler->Invoke(*reinterpret_cast<BattleSocketClient*>(&registry), *m);  // the client is only passed on
  EXPECT_EQ(handlers.first, 1);
  EXPECT_EQ(handlers.second, 0);
  ShapeFirstB other;
  // ShapeFirstB has the right id but the wrong type, and the handler throws rather than treat it
  // as a ShapeFirst.
  EXPECT_THROW(handler->Invoke(*reinterpret_cast<BattleSocketClient*>(&registry), other), std::bad_cast);
  EXPECT_EQ(registry.Find(9999), nullptr);

  registry.RegisterStaticHandlers(&RegisterStatics);
  auto statics = registry.Find(ShapeEmpty::MessageId);
  ASSERT_TRUE(statics);
  auto empty = statics->CreateMessage();
  statics->Invoke(*reinterpret_cast<BattleSocketClient*>(&registry), *empty);
  EXPECT_EQ(gStaticCalls, 1);
  // Removal goes by the owner given to Add. The static handler was registered without this owner,
  // so it stays.
  registry.UnregisterHandlers(&handlers);
  EXPECT_EQ(registry.Find(ShapeFirst::MessageId), nullptr);
  EXPECT_NE(registry.Find(ShapeEmpty::MessageId), nullptr);
}

// A handler of the wrong shape does not compile.
template <class M, class F>
concept Registrable = requires(BattleMessageRegistry& r, F f) { r.Add<M>(nullptr, f); };
// A requires expression turns a call that would not compile into false, so refused signatures can
// be asserted too.
static_assert(Registrable<ShapeFirst, void (*)(BattleSocketClient&, ShapeFirst&)>);
static_assert(!Registrable<ShapeFirst, void (*)(ShapeFirst&)>);
static_assert(!Registrable<ShapeFirst, void (*)(int, ShapeFirst&)>);
static_assert(!BattleMessageClass<NetVector3>);

}  // namespace
}  // namespace kestrel::net::test
