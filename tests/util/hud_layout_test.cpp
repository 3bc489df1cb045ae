#include "util/HudLayoutStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/YamlUtil.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::util {
namespace {

HudLayoutValue Value(float alpha, float scale, float x = 0, float y = 0) { return {alpha, scale, {x, y}}; }

TEST(HudLayoutValueTest, AlphaAndScaleCompareWithinATolerance) {
  struct Case {
    HudLayoutValue a, b;
    bool equal;
  } cases[] = {
      {Value(1, 1), Value(1.000005f, 1), true},
      {Value(1, 1), Value(1.00001f, 1), false},
      {Value(1, 2), Value(1, 2.000005f), true},
      {HudLayoutValue::Default(), Value(1, 1, 0, 0.000001f), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Equals(c.b), c.equal) << c.b.alpha << " " << c.b.scale << " " << c.b.offset.y;
    EXPECT_EQ(c.a == c.b, c.equal);
  }
  EXPECT_EQ(Value(0.5f, 2, 3, 4).GetHashCode(), Value(0.5f, 2, 3, 4).GetHashCode());
  EXPECT_NE(Value(0.5f, 2, 3, 4).GetHashCode(), Value(2, 0.5f, 3, 4).GetHashCode());
  // ((bits(0.5) * 397) ^ bits(2)) * 397 ^ (bits(3) ^ bits(4)), wrapping: 0x3F000000,
  // 0x40000000 and 0x40400000 ^ 0x40800000 give 0xD7C00000.
  EXPECT_EQ(static_cast<uint32_t>(Value(0.5f, 2, 3, 4).GetHashCode()), 0xD7C00000u);
  EXPECT_EQ(Value(-0.0f, 1, 0, 0).GetHashCode(), Value(0.0f, 1, 0, 0).GetHashCode()) << "both zeros hash alike";
}

TEST(HudLayoutStoreTest, TheFlagAndTheLayoutDecideEachValueAndChangesAreBroadcast) {
  HudLayoutStore& store = HudLayoutStore::GetInstance();
  store.Reset();
  int changes = 0;
  Callback<> onChanged([&] { ++changes; });
  EventMessenger::AddListener(EventIds::At(HudLayoutStore::kChangedEvent), onChanged);

  EXPECT_EQ(store.Get(5), HudLayoutValue::Default()) << "no layout";
  EXPECT_FALSE(store.HasCustomLayout());
  auto layout = std::make_shared<HudLayoutData>();
  store.SetData(layout);
  EXPECT_FALSE(store.HasCustomLayout()) << "an empty layout is no custom layout";
  layout->Set(5, Value(0.5f, 2, 1, -1));
  EXPECT_TRUE(store.HasCustomLayout());
  EXPECT_EQ(store.Get(5), Value(0.5f, 2, 1, -1));
  EXPECT_EQ(store.Get(6), HudLayoutValue::Default()) << "a key the layout lacks";

  store.SetEnabled(true);  // unchanged: no event
  store.SetEnabled(false);
  EXPECT_EQ(store.Get(5), HudLayoutValue::Default());
  store.SetEnabled(true);
  EXPECT_EQ(store.Get(5), Value(0.5f, 2, 1, -1)) << "switching back restores the values";
  store.SetScheme(2);  // no event
  EXPECT_EQ(changes, 3);

  EventMessenger::RemoveListener(EventIds::At(HudLayoutStore::kChangedEvent), onChanged);
  store.Reset();
}

TEST(HudLayoutFileTest, FilesRoundTripAndUnreadableOnesGiveTheEmptyLayout) {
  kestrel::testing::TempDir dir;
  HudLayoutData layout;
  layout.Set(-7, Value(0.25f, 1.5f, 3, 4));
  layout.Set(12, Value(1, 1, 0, 0.5f));
  const auto path = dir / "layouts" / "42" / "scheme_1";
  EXPECT_TRUE(ReadHudLayoutFile(path).values.empty()) << "a missing file";
  YamlUtil::SerializeFile(path, layout);
  const HudLayoutData back = ReadHudLayoutFile(path);
  EXPECT_EQ(back.values, layout.values);

  for (const char* bad : {"values: [1, 2", "values:\n  seven: {alpha: 1}\n", "values:\n  1: {alpha: x}\n"}) {
    std::ofstream(path, std::ios::trunc) << bad;
    kestrel::testing::LogCapture log;
    EXPECT_TRUE(ReadHudLayoutFile(path).values.empty()) << bad;
    EXPECT_EQ(log.Errors(), 1u) << bad;
  }
}

}  // namespace
}  // namespace kestrel::util
