#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ClientGuns.h"
#include "support/LogCapture.h"

namespace kestrel::peers {
namespace {

constexpr uint32_t kSeat = 1;
constexpr uint32_t kSlot = 7630;

enum class Ask { StepUp, Mount, Leave };
/// What the server answers: nothing, the item's failed target (401, flag false) or the gun's let-go (403).
enum class Answer { None, Failed, LetGo };

struct Step {
  Ask ask;
  uint64_t gun;
  uint32_t slot;
  Answer answer;
};

ClientGuns::Messages Take(ClientGuns& guns, const Step& s) {
  switch (s.ask) {
    case Ask::StepUp: {
      net::BattleMessage400 m;
      m.Data.ObjectId = s.gun;
      m.Data.SlotId = s.slot;
      return guns.StepUp(m);
    }
    case Ask::Mount: {
      net::BattleMessage404 m;
      m.Data.Field1 = s.gun;
      m.Data.Field2 = s.slot;
      return guns.Mounted(m);
    }
    case Ask::Leave:
      return guns.Leave();
  }
  return {};
}

/// The answer's kind, checking that it names the client, the gun and the item.
Answer Read(const ClientGuns::Messages& out, const Step& s, uint64_t onGun) {
  if (out.empty()) return Answer::None;
  EXPECT_EQ(out.size(), 1u);
  if (const auto* failed = dynamic_cast<const net::BattleMessage401*>(out[0].get())) {
    EXPECT_EQ(failed->Data.Field1.value, kSeat);
    EXPECT_EQ(failed->Data.Field2.value, s.gun);
    EXPECT_EQ(failed->Data.Field3.value, s.slot);
    EXPECT_FALSE(failed->Data.Field4.value);
    return Answer::Failed;
  }
  if (const auto* letGo = dynamic_cast<const net::BattleMessage403*>(out[0].get())) {
    EXPECT_EQ(letGo->Data.Field1.value, kSeat);
    EXPECT_EQ(letGo->Data.Field2.value, onGun);
    return Answer::LetGo;
  }
  ADD_FAILURE() << "an answer of another kind, " << out[0]->Id();
  return Answer::None;
}

TEST(ClientGuns, HoldsTheGunForThePlayerOnItAndTurnsBackWhatItCannotAllow) {
  const uint64_t gun = ClientGuns::DepotGun();
  const uint64_t taken = PackedIdUtil::Compose(ClientGuns::kGunKind, 911, 0, 0);
  const uint64_t unknown = PackedIdUtil::Compose(ClientGuns::kGunKind, 912, 0, 0);
  const uint64_t device = PackedIdUtil::Compose(15, 910, 0, 0);  // the gun's number under another kind
  const std::vector<Step> steps = {
      {Ask::Leave, gun, kSlot, Answer::None},         // on no gun: nothing to let go
      {Ask::Mount, gun, kSlot, Answer::Failed},       // a walk-on the server never saw begin
      {Ask::StepUp, unknown, kSlot, Answer::Failed},  // no gun of the map
      {Ask::StepUp, device, kSlot, Answer::Failed},   // not an operable object
      {Ask::StepUp, taken, kSlot, Answer::Failed},    // another player is on it
      {Ask::StepUp, gun, kSlot, Answer::None},
      {Ask::StepUp, gun, kSlot, Answer::Failed},      // already on its way to one
      {Ask::Mount, gun, kSlot + 1, Answer::Failed},   // another item: the step-up is undone
      {Ask::Leave, gun, kSlot, Answer::None},
      {Ask::StepUp, gun, kSlot, Answer::None},        // free again
      {Ask::Mount, gun, kSlot, Answer::None},
      {Ask::Mount, gun, kSlot, Answer::Failed},       // on it already
      {Ask::Leave, gun, kSlot, Answer::LetGo},
      {Ask::StepUp, gun, kSlot, Answer::None},        // and may be taken again
  };
  testing::LogCapture log;
  ClientGuns guns(kSeat, {gun, taken});
  ASSERT_TRUE(guns.TakeForOther(taken, 4));
  for (size_t i = 0; i < steps.size(); ++i) {
    const uint64_t onGun = guns.ClientMounted() ? gun : 0;
    EXPECT_EQ(Read(Take(guns, steps[i]), steps[i], onGun), steps[i].answer) << "step " << i;
    if (i == 10) {
      EXPECT_TRUE(guns.ClientMounted());
      guns.ShotTaken();
    }
  }
  EXPECT_EQ(guns.Holder(gun), kSeat);
  EXPECT_EQ(guns.Holder(taken), 4u);
  guns.ShotTaken();  // stepping up, not on the gun yet
  const ClientGuns::Counts& c = guns.GetCounts();
  EXPECT_EQ(c.stepsUp, 3);
  EXPECT_EQ(c.mounted, 1);
  EXPECT_EQ(c.left, 1);
  EXPECT_EQ(c.shots, 1);
  EXPECT_EQ(c.refused, 9);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "refused"), 9u);
  EXPECT_EQ(log.Errors(), 0u);
}

TEST(ClientGuns, ARoundsEndFreesEveryGun) {
  const uint64_t gun = ClientGuns::DepotGun();
  ClientGuns guns(kSeat, {gun});
  EXPECT_TRUE(Take(guns, {Ask::StepUp, gun, kSlot, Answer::None}).empty());
  EXPECT_TRUE(Take(guns, {Ask::Mount, gun, kSlot, Answer::None}).empty());
  guns.Forget();
  EXPECT_EQ(guns.Holder(gun), 0u);
  EXPECT_FALSE(guns.ClientMounted());
  EXPECT_FALSE(guns.TakeForOther(gun, kSeat));  // the client is no other player
  EXPECT_TRUE(guns.TakeForOther(gun, 5));
  testing::LogCapture log;
  EXPECT_EQ(Read(Take(guns, {Ask::StepUp, gun, kSlot, Answer::Failed}), {Ask::StepUp, gun, kSlot, Answer::Failed}, 0),
            Answer::Failed);
  // Only the holder lets the gun go; then the client may step up.
  EXPECT_FALSE(guns.LeaveForOther(gun, 6));
  EXPECT_FALSE(guns.LeaveForOther(gun, kSeat));
  EXPECT_EQ(guns.Holder(gun), 5u);
  EXPECT_TRUE(guns.LeaveForOther(gun, 5));
  EXPECT_FALSE(guns.LeaveForOther(gun, 5));
  EXPECT_EQ(guns.Holder(gun), 0u);
  EXPECT_EQ(Read(Take(guns, {Ask::StepUp, gun, kSlot, Answer::None}), {Ask::StepUp, gun, kSlot, Answer::None}, 0),
            Answer::None);
  EXPECT_EQ(guns.Holder(gun), kSeat);
}

}  // namespace
}  // namespace kestrel::peers
