/*
 * Takes mounted devices through install and retrieval on a ClientMounts, by the ids that the
 * requests name. A device that stands can be neither begun nor installed again, and one that does
 * not stand cannot be retrieved. The steps of the first test share one object, so their order
 * matters; the second test fills the object to its limit and then clears it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ClientMounts.h"
#include "support/LogCapture.h"

namespace kestrel::peers {
namespace {

enum class Ask { Begin, Install, BeginRetrieve, Retrieve };

struct Step {
  Ask ask;
  uint64_t id;
  bool taken;
};

// The four requests differ in type but each carries its device in Data.ObjectId, so one template
// builds them all.
template <class Message>
Message Naming(uint64_t id) {
  Message m;
  m.Data.ObjectId = id;
  return m;
}

// The result is read from the refusal tally: a call counts as taken when the tally has not moved.
// The tally must therefore be read before the request is passed on.
bool Take(ClientMounts& mounts, Ask ask, uint64_t id) {
  const int refused = mounts.GetCounts().refused;
  switch (ask) {
    case Ask::Begin: mounts.InstallBegun(Naming<net::BattleMessage160>(id)); break;
    case Ask::Install: mounts.Installed(Naming<net::BattleMessage162>(id)); break;
    case Ask::BeginRetrieve: mounts.RetrieveBegun(Naming<net::BattleMessage164>(id)); break;
    case Ask::Retrieve: mounts.Retrieved(Naming<net::BattleMessage166>(id)); break;
  }
  return mounts.GetCounts().refused == refused;
}

TEST(ClientMounts, HoldsEachInstalledDeviceUntilItIsTakenBackAndRefusesWhatItCannotHave) {
  const uint64_t first = PackedIdUtil::Compose(ClientMounts::kDeviceKind, 1, 0, 7610);
  // Differs from the first id in one component only, so its refused retrieval shows that devices
  // are told apart by the whole id.
  const uint64_t second = PackedIdUtil::Compose(ClientMounts::kDeviceKind, 1, 1, 7610);
  const uint64_t thrown = PackedIdUtil::Compose(27, 1, 0, 7300);
  const std::vector<Step> steps = {
      {Ask::BeginRetrieve, first, false},  // nothing installed yet
      {Ask::Begin, first, true},
      {Ask::Install, first, true},
      {Ask::Install, first, false},        // installed twice
      {Ask::Begin, first, false},          // it stands already
      {Ask::Begin, thrown, false},         // not a mount-point device
      {Ask::Install, thrown, false},
      {Ask::Retrieve, second, false},      // never installed
      {Ask::BeginRetrieve, first, true},
      {Ask::Retrieve, first, true},
      {Ask::Retrieve, first, false},       // taken back already
      {Ask::Begin, first, true},           // and may go up again
  };
  testing::LogCapture log;
  ClientMounts mounts;
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(Take(mounts, steps[i].ask, steps[i].id), steps[i].taken) << "step " << i;
  const ClientMounts::Counts& c = mounts.GetCounts();
  // Five of the twelve rows are taken, two of them begins because the device goes up a second
  // time, and the other seven are refused.
  EXPECT_EQ(c.installsBegun, 2);
  EXPECT_EQ(c.installed, 1);
  EXPECT_EQ(c.retrievesBegun, 1);
  EXPECT_EQ(c.retrieved, 1);
  EXPECT_EQ(c.refused, 7);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "refused"), 7u);
  EXPECT_EQ(log.Errors(), 0u);
}

TEST(ClientMounts, KeepsNoMoreThanALoadoutHoldsAndForgetsTheRoundsDevices) {
  testing::LogCapture log;
  ClientMounts mounts;
  // The loop runs one past the limit on purpose, and that last install is the single refusal. The
  // installs come without a begin before them and are still taken.
  for (uint32_t n = 0; n <= ClientMounts::kMaxHeld; ++n)
    Take(mounts, Ask::Install, PackedIdUtil::Compose(ClientMounts::kDeviceKind, 1, n, 7610));
  EXPECT_EQ(mounts.Held(), ClientMounts::kMaxHeld);
  EXPECT_EQ(mounts.GetCounts().refused, 1);
  mounts.Forget();
  EXPECT_EQ(mounts.Held(), 0u);
  // Device 0 was held before Forget, so the refusal shows that its entry is gone.
  EXPECT_FALSE(Take(mounts, Ask::Retrieve, PackedIdUtil::Compose(ClientMounts::kDeviceKind, 1, 0, 7610)));
}

}  // namespace
}  // namespace kestrel::peers
