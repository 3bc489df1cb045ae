/*
 * Checks the small helpers that panels share: showing and resetting transforms by scale, clamping
 * points to a rectangle, reading packed ids, opening addresses and setting text ids. Cases that
 * need scene objects run on the UI fixture, while the pure maths and id cases are plain tests. The
 * id map source and the address opener are static state that outlives a test, and both get lambdas
 * holding references to locals. Those tests therefore put null back before they return.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/IdIndexMap.h"
#include "engine/Application.h"
#include "engine/ui/Selectable.h"
#include "support/LogCapture.h"
#include "ui/LocalizedText.h"
#include "ui/UIHelper.h"
#include "ui/panels/base/PackedIdFields.h"
#include "ui/panels/widgets/OpenUrlButton.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using PanelHelpers = UiTestBase;

// The two ways of showing differ. SetShownByScale keeps a scale that already counts as shown, so
// 0.5 stays, while SetScaleVisible writes one over it. The x value alone decides: 0.001 counts as
// hidden even with y and z at 1, and 0.0011 counts as shown even with y and z at 0.
TEST_F(PanelHelpers, ShowingAndResettingByScale) {
  auto t = Child("Element")->transform();
  struct Case {
    engine::Vector3 before, after;
  } shows[] = {{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, {{0.001f, 1, 1}, {1, 1, 1}}, {{0.0011f, 0, 0}, {0.0011f, 0, 0}}};
  for (const Case& c : shows) {
    t->SetLocalScale(c.before);
    UIHelper::SetShownByScale(t, true);
    EXPECT_EQ(t->localScale(), c.after);
  }
  UIHelper::SetScaleVisible(t, false);
  EXPECT_FALSE(UIHelper::IsShownByScale(t));
  t->SetLocalScale({0.5f, 0.5f, 0.5f});
  UIHelper::SetScaleVisible(t, true);
  EXPECT_EQ(t->localScale(), engine::Vector3(1, 1, 1));
  EXPECT_TRUE(UIHelper::IsShownByScale(t));
  // A null transform reads as hidden, and showing it does nothing.
  EXPECT_FALSE(UIHelper::IsShownByScale(nullptr));
  UIHelper::SetScaleVisible(nullptr, true);

  auto rect = engine::RectTransform::Of(t->gameObject());
  rect->SetSizeDelta({40, 20});
  rect->SetPivot({0, 1});
  rect->SetAnchoredPosition({5, 5});
  // Pivot, position and scale are all moved off the values expected below, so the reset has
  // something to undo in each.
  t->SetLocalScale({2, 2, 2});
  UIHelper::ResetRectTransform(rect);
  EXPECT_EQ(rect->pivot(), engine::Vector2(0.5f, 0.5f));
  EXPECT_EQ(rect->anchorMax(), engine::Vector2(1, 1));
  EXPECT_EQ(rect->anchoredPosition(), engine::Vector2(0, 0));
  EXPECT_EQ(rect->sizeDelta(), engine::Vector2(40, 20)) << "the size delta stays";
  EXPECT_EQ(t->localScale(), engine::Vector3(1, 1, 1));

  auto area = engine::RectTransform::Of(Child("Area"));
  area->SetSizeDelta({200, 100});
  // Width and height lose the inset once: 200 - 10 and 100 - 10. The x and y values are half the
  // size less the inset, 100 - 10 and 50 - 10, so they are not a corner of the area.
  engine::Rect inset = UIHelper::GetInsetRect(area, 10);
  EXPECT_EQ(inset.x, 90);
  EXPECT_EQ(inset.y, 40);
  EXPECT_EQ(inset.width, 190);
  EXPECT_EQ(inset.height, 90);
}

TEST(PanelHelperMath, PointsClampOntoTheBorderAlongTheirRay) {
  struct Case {
    engine::Vector2 point, half;
    engine::Vector3 out;
  } cases[] = {
      {{2, 1}, {1, 1}, {1, 0.5f, 0}},      {{-1, 3}, {1, 1}, {-1.0f / 3, 1, 0}}, {{0, 5}, {2, 1}, {0, 1, 0}},
      {{0, -5}, {2, 1}, {0, -1, 0}},       {{-4, -1}, {2, 1}, {-2, -0.5f, 0}},   {{3, -3}, {1, 2}, {1, -1, 0}},
      {{0, 0}, {2, 1}, {0, 1, 0}},  // the centre has no ray: top middle, never no number
  };
  // The point is divided by the larger of its two ratios to the half size. For {-4, -1} in {2, 1}
  // the ratios are 2 and 1, so dividing by 2 gives {-2, -0.5}. At the centre both ratios are 0 and
  // the division would be 0 / 0, hence the NaN check.
  for (const Case& c : cases) {
    engine::Vector3 got = UIHelper::ClampToRectEdge(c.point, c.half);
    EXPECT_FALSE(std::isnan(got.x) || std::isnan(got.y));
    EXPECT_NEAR(got.x, c.out.x, 1e-5f) << c.point.x << "," << c.point.y;
    EXPECT_NEAR(got.y, c.out.y, 1e-5f) << c.point.x << "," << c.point.y;
    EXPECT_EQ(got.z, 0);
  }
}

TEST(PanelHelperIds, PackedIdFieldsAndTheOwnersPlayer) {
  // The kind takes the ten bits from 54 up, and the two low 16-bit fields come back whole. Of the
  // 0x12345 placed at bit 32 the owner slot is only the low byte, 0x45.
  ecs::PackedId id((uint64_t{0x3FF} << 54) | (uint64_t{0x12345} << 32) | (uint64_t{0xBEEF} << 16) | 0x0102);
  EXPECT_EQ(PackedIdFields::GetKind(id), 0x3FF) << "the top bit does not spread";
  // With only the highest bit set the kind is 512. A signed shift would make it negative.
  EXPECT_GE(PackedIdFields::GetKind(ecs::PackedId(uint64_t{1} << 63)), 512);
  EXPECT_EQ(PackedIdFields::GetOwnerSlot(id), 0x45);
  EXPECT_EQ(PackedIdFields::GetMid16(id), 0xBEEF);
  EXPECT_EQ(PackedIdFields::GetLow16(id), 0x0102);

  PackedIdFields::SetIdIndexMapSource(nullptr);
  EXPECT_EQ(PackedIdFields::GetOwnerPlayerId(id), 0u) << "no battle";
  IdIndexMap map;
  map.Add(7001, 0x45);
  // The lambda refers to the local map, so the source has to be replaced before the map goes out
  // of scope.
  PackedIdFields::SetIdIndexMapSource([&map]() -> IdIndexMap* { return &map; });
  EXPECT_EQ(PackedIdFields::GetOwnerPlayerId(id), 7001u);
  kestrel::testing::LogCapture log;
  // Slot 9 was never added to the map. The caller gets 0, the same answer as without a battle, and
  // the log is what tells the two apart.
  EXPECT_EQ(PackedIdFields::GetOwnerPlayerId(ecs::PackedId(uint64_t{9} << 32)), 0u);
  EXPECT_GE(log.Errors(), 1u) << "the map logs a missing slot";
  // A source that returns null is a different case from having no source, and it gives 0 too.
  PackedIdFields::SetIdIndexMapSource([]() -> IdIndexMap* { return nullptr; });
  EXPECT_EQ(PackedIdFields::GetOwnerPlayerId(id), 0u);
  PackedIdFields::SetIdIndexMapSource(nullptr);
}

TEST_F(PanelHelpers, AnAddressButtonOpensItsAddress) {
  engine::Application::ClearOpenedUrls();
  std::vector<std::string> opened;
  // The opener writes into a local vector, so it must be taken out again before the test returns.
  engine::Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  auto go = Child("Store");
  auto button = go->AddComponent<engine::Button>();
  auto open = go->AddComponent<OpenUrlButton>();
  open->button = button;
  Frame();  // starts: listens to the button
  button->onClick.Invoke();  // no address: nothing
  open->SetUrl("https://store.example/app");
  button->onClick.Invoke();
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/app"});
  // The application keeps its own list as well as calling the opener, and both hold the one
  // address.
  EXPECT_EQ(engine::Application::OpenedUrls(), opened);
  // A press on the listening button is its click: other listeners hear it as well.
  int heard = 0;
  const int token = button->onClick.AddListener([&] { ++heard; });
  open->Press();
  EXPECT_EQ(heard, 1);
  button->onClick.RemoveListener(token);
  // One click and one press make two. A press that raised the click and also opened the address
  // itself would make three.
  EXPECT_EQ(opened.size(), 2u);
  // Before it starts listening, the press still opens the address.
  auto early = Child("Early")->AddComponent<OpenUrlButton>();
  early->button = Child("Early button")->AddComponent<engine::Button>();
  early->SetUrl("https://store.example/early");
  // No frame has run since this component was added, so its button has no handler yet and raising
  // the click would open nothing.
  early->Press();
  EXPECT_EQ(opened.back(), "https://store.example/early");
  // The extra listener was removed by its token above, so the component's own handler is the only
  // one left to go.
  engine::Object::DestroyImmediate(open.get());
  EXPECT_EQ(button->onClick.listenerCount(), 0) << "the handler leaves with the component";
  engine::Application::SetUrlOpener(nullptr);
  engine::Application::ClearOpenedUrls();
}

// The first call adds the LocalizedText component and the second finds the same one, so repeated
// calls don't stack components. A null transform is ignored.
TEST_F(PanelHelpers, TextIdsGoToTheObjectsLocalizedText) {
  auto go = Child("Label");
  go->AddComponent<engine::Text>();
  LocalizedTextUtil::SetTextId(go->transform(), 12);
  auto text = go->GetComponent<LocalizedText>();
  ASSERT_TRUE(text) << "added when missing";
  LocalizedTextUtil::SetTextId(go->transform(), 13);
  EXPECT_EQ(go->GetComponent<LocalizedText>(), text);
  LocalizedTextUtil::SetTextId(nullptr, 1);
}

}  // namespace
}  // namespace kestrel::ui::testing
