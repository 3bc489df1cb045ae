/*
 * Exercises a state group, which holds one current state and passes it to its elements for text,
 * colour, sprite and fade. An element is applied when it is added and again when the state really
 * changes. The fade does not set its alpha at once but runs a tween, so those tests step frames
 * before they read it.
 */
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "ui/UiStateGroup.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

class StateGroup : public UiTestBase {
 protected:
  StateGroup() : entry(Child("Entry")) {}

  /// Counts how often an element was applied.
  struct Counting : IUiStateElement {
    std::vector<int> applied;
    void Apply(int state) override { applied.push_back(state); }
  };

  engine::Ref<engine::GameObject> entry;
};

TEST_F(StateGroup, StartsNormalWithTheEntryListener) {
  auto image = entry->AddComponent<engine::Image>();
  UiStateGroup group(image.get());
  EXPECT_EQ(group.State(), UiStateGroup::Normal);
  ASSERT_TRUE(group.Listener());
  // The test itself puts only an image on the entry; the listener is the one the group uses on
  // that same object.
  EXPECT_EQ(group.Listener(), entry->GetComponent<PointerEventListener>());
}

TEST_F(StateGroup, ElementsFollowTheStateInOrder) {
  auto label = Child("Label", entry)->AddComponent<engine::Text>();
  auto bg = entry->AddComponent<engine::Image>();
  engine::Sprite on("on"), off("off"), locked("locked");
  UiStateGroup group(bg.get());
  group.SetState(UiStateGroup::Selected);

  // Added in the selected state: shows the selected look at once.
  group.Add(std::make_shared<UiStateText>(label, "normal", "selected", "locked"));
  group.Add(std::make_shared<UiStateColor>(bg, engine::Color::white(), engine::Color::yellow(), engine::Color::gray()));
  auto icon = Child("Icon", entry)->AddComponent<engine::Image>();
  // The sprites are given in the order normal, selected, locked, so "off" is the look of the
  // selected state and "on" that of the normal one.
  group.Add(std::make_shared<UiStateSprite>(icon, &on, &off, &locked));
  EXPECT_EQ(label->text(), "selected");
  EXPECT_EQ(bg->color(), engine::Color::yellow());
  EXPECT_EQ(icon->sprite().get(), &off);

  group.SetState(UiStateGroup::Unavailable);
  EXPECT_EQ(label->text(), "locked");
  EXPECT_EQ(bg->color(), engine::Color::gray());
  EXPECT_EQ(icon->sprite().get(), &locked);

  // An unknown state leaves the table-driven looks alone.
  group.SetState(3);
  EXPECT_EQ(label->text(), "locked");
  EXPECT_EQ(bg->color(), engine::Color::gray());
  EXPECT_EQ(icon->sprite().get(), &locked);
  group.SetState(UiStateGroup::Normal);
  EXPECT_EQ(label->text(), "normal");
  EXPECT_EQ(icon->sprite().get(), &on);
}

TEST_F(StateGroup, SameStateAppliesNothingAndRemovedElementsKeepTheirLook) {
  // The group accepts a null listener and still passes states on; the typed null picks the
  // listener constructor.
  UiStateGroup group(engine::Ref<PointerEventListener>(nullptr));
  auto counting = std::make_shared<Counting>();
  group.Add(counting);
  group.SetState(UiStateGroup::Normal);
  // The single 1 comes from Add, which applies the starting state. Setting Normal again is no
  // change and applies nothing.
  EXPECT_EQ(counting->applied, std::vector<int>{1});
  group.SetState(UiStateGroup::Selected);
  EXPECT_TRUE(group.Remove(counting));
  EXPECT_FALSE(group.Remove(counting));
  group.SetState(UiStateGroup::Unavailable);
  // The group went through states 1, 2 and 0, but the element was removed before 0 and so never
  // saw it.
  EXPECT_EQ(counting->applied, (std::vector<int>{1, 2}));
}

TEST_F(StateGroup, ColourWithoutColoursIsWhiteInEveryState) {
  auto bg = entry->AddComponent<engine::Image>();
  // Red beforehand, so that white can only come from the element.
  bg->SetColor(engine::Color::red());
  UiStateGroup group(bg.get());
  group.Add(std::make_shared<UiStateColor>(bg));
  // A new group is in state 1, so 1 comes last: in first place it would be no change and test
  // nothing.
  for (int s : {0, 2, 1}) {
    group.SetState(s);
    EXPECT_EQ(bg->color(), engine::Color::white());
  }
}

TEST_F(StateGroup, FadeOutOnUnavailableAndInOnAnyOtherState) {
  auto image = entry->AddComponent<engine::Image>();
  UiStateGroup group(image.get());
  auto fade = std::make_shared<UiStateFade>(image.get(), UiStateFade::kFadeIn, UiStateFade::kFadeOut);
  ASSERT_TRUE(fade->group());
  // The fade works on the canvas group of the image's own object, so everything beneath that
  // object fades with it.
  EXPECT_EQ(fade->group(), entry->GetComponent<engine::CanvasGroup>());
  group.Add(fade);
  group.SetState(UiStateGroup::Unavailable);
  for (int i = 0; i < 6; ++i) Frame(0.25);  // 1.5 s
  EXPECT_FLOAT_EQ(fade->group()->alpha(), 0.0f);

  group.SetState(3);  // not 0: fades in
  // Two frames make 0.5 s, by which time the fade in must have reached full alpha.
  Frame(0.25);
  Frame(0.25);
  EXPECT_FLOAT_EQ(fade->group()->alpha(), 1.0f);
}

TEST_F(StateGroup, NewFadeReplacesTheRunningOne) {
  auto image = entry->AddComponent<engine::Image>();
  UiStateGroup group(image.get());
  // Fades in over 0.5 s and out over 1.5 s; the unequal times let the old tween outlast the new
  // one if it were left running.
  auto fade = std::make_shared<UiStateFade>(image.get(), 0.5f, 1.5f);
  group.Add(fade);
  group.SetState(UiStateGroup::Unavailable);  // slow fade out
  Frame(0.25);
  group.SetState(UiStateGroup::Selected);  // quick fade in
  // Tweens are found by the element that owns them. A count of one means that the fade-out was
  // dropped when the fade-in started.
  EXPECT_EQ(engine::Tween::TweensOf(fade.get()).size(), 1u);
  // Eight frames make 2 s. A leftover fade-out, already 0.25 s into its 1.5 s, would have ended at
  // alpha 0 by then.
  for (int i = 0; i < 8; ++i) Frame(0.25);
  // The abandoned fade-out must not pull the selected entry back down.
  EXPECT_FLOAT_EQ(fade->group()->alpha(), 1.0f);
  EXPECT_EQ(engine::Tween::ActiveCount(), 0);
}

}  // namespace
}  // namespace kestrel::ui::testing
