// Hint entities, their pool and stacks, and the two handlers, on real view
// objects made from the fixture's prefabs.

#include <gtest/gtest.h>

#include "HintFixture.h"
#include "support/LogCapture.h"
#include "ui/panels/hints/HintEntities.h"
#include "ui/panels/hints/HintHandlers.h"
#include "ui/panels/widgets/AtlasImage.h"

namespace kestrel::ui::testing {
namespace {

// Entities are taken straight from the pool and placed under one bare slot. Time comes from the
// fixture's clock, so a test moves the clock and then calls Update to let an entity notice.
class HintPresenters : public HintTest {
 protected:
  HintPresenters() { slot.Root = Child("Slot")->transform(); }

  // The defaults give a two-second hint of priority 2 in group 5, so the tests spell out only what
  // differs. The id still has to have a row, since the pool refuses a request without one.
  NormalTextEntityData Text(int id, float duration = 2, int group = 5, int priority = 2, float delay = 0) {
    NormalTextEntityData r;
    r.Id = id;
    r.Text = "text " + std::to_string(id);
    r.Duration = duration;
    r.Group = group;
    r.Priority = priority;
    r.Delay = delay;
    return r;
  }
  ScrollTTTextItemEntityData Item(const std::string& text) {
    ScrollTTTextItemEntityData r;
    r.Id = 510;
    r.Group = 12;
    r.Duration = 3;
    r.Text1 = text;
    r.Text1Color = HintColour{1, 0, 0, 1};
    r.Text2Color = HintColour{0, 1, 0, 1};
    return r;
  }
  static std::string TextOf(const std::shared_ptr<HintEntity>& e, const char* child) {
    return e->View()->transform()->Find(child)->gameObject()->GetComponent<engine::Text>()->text();
  }
  // States follow this clock, which is why most updates pass 0. The argument of Update matters to
  // the countdown, which subtracts it from its value.
  void Advance(double seconds) { clock->AdvanceSeconds(seconds); }

  std::shared_ptr<HintPresenterPool> pool = std::make_shared<HintPresenterPool>();
  HintSlot slot;
};

TEST_F(HintPresenters, EntitiesStepThroughTheirStatesOnTheRealTimeClock) {
  // With a delay of 0.5 the running times are about 0, 0.49, 0.51, 0.68, 2.31, 2.36 and 2.71 s.
  // State 1 holds at 0.49 and is left by 0.51. State 4 begins between 2.31 and 2.36, so the
  // fade-out starts before the 2.5 s of delay plus duration are over.
  struct Case {
    float delay;
    std::vector<std::pair<double, int>> steps;  // advance, then the state after one step
  } cases[] = {
      {0, {{0, 2}, {1.0 / 6 - 0.01, 2}, {0.02, 3}, {2 - 1.0 / 6 - 0.2, 3}, {0.2, 4}, {0.1, 5}, {0, 6}}},
      {0.5f, {{0, 1}, {0.49, 1}, {0.02, 2}, {1.0 / 6, 3}, {2.5 - 1.0 / 6 - 0.7, 3}, {0.05, 4}, {0.35, 5}, {0, 6}}},
  };
  for (const Case& c : cases) {
    std::shared_ptr<HintEntity> e = pool->Get(Text(501, 2, 5, 2, c.delay), &slot);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->State(), 0);
    for (const auto& [advance, state] : c.steps) {
      Advance(advance);
      // An update moves at most one state on, and the one that reaches state 6 still returns true;
      // false comes with the call after it.
      EXPECT_TRUE(e->Update(0));
      EXPECT_EQ(e->State(), state) << "delay " << c.delay << " after " << advance;
    }
    EXPECT_FALSE(e->Update(0)) << "done";
    // Finishing hands the entity back to the pool, so the next case may get the same object and
    // must still find it in state 0.
    e->Finish();
  }

  std::shared_ptr<HintEntity> kept = pool->Get(Text(504, -1), &slot);
  // The first two updates bring the hint to state 3; the third, 1000 s later, would end it if its
  // duration counted.
  for (int i = 0; i < 3; ++i) {
    Advance(1000);
    kept->Update(0);
  }
  EXPECT_EQ(kept->State(), 3) << "a negative duration stays shown";
  EXPECT_EQ(TextOf(kept, "Text"), "text 504");
  EXPECT_EQ(kept->View()->transform()->localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(HintPresenters, ACountdownShowsWholeSecondsOrMinutes) {
  DynamicTextEntityData r;
  r.Id = 520;
  r.Duration = 10;
  // Seconds are rounded up, so 5.2 shows 6 and after 0.2 s the remaining 5 shows 5. Below zero the
  // display stays at 0.
  r.Value = 5.2f;
  r.Text = "Back in|f1";
  std::shared_ptr<HintEntity> e = pool->Get(r, &slot);
  EXPECT_EQ(TextOf(e, "Label"), "Back in");
  EXPECT_EQ(TextOf(e, "Countdown"), "6") << "at once";
  e->Update(0.2f);
  EXPECT_EQ(TextOf(e, "Countdown"), "5");
  e->Update(5.0f);
  EXPECT_EQ(TextOf(e, "Countdown"), "0");
  e->Update(1.0f);
  EXPECT_EQ(TextOf(e, "Countdown"), "0");
  auto* label = e->View()->transform()->Find("Label")->gameObject()->GetComponent<engine::Text>().get();
  EXPECT_EQ(label->color().a, 0) << "no colour: transparent";

  r.Text = "Round ends in";  // no marker: minutes and seconds
  // 75 seconds are one minute and fifteen seconds, shown as 1:15.
  r.Value = 75;
  r.ContentColor = HintColour{1, 1, 0, 0.5f};
  std::shared_ptr<HintEntity> minutes = pool->Get(r, &slot);
  EXPECT_EQ(TextOf(minutes, "Label"), "Round ends in");
  EXPECT_EQ(TextOf(minutes, "Countdown"), "1:15");
  // A marker the entity does not know leaves the countdown empty.
  r.Text = "Other|f7";
  EXPECT_EQ(TextOf(pool->Get(r, &slot), "Countdown"), "");
}

TEST_F(HintPresenters, TwoTextsAndIconsFollowTheirColours) {
  TTTextEntityData tt;
  tt.Id = 501;
  tt.Duration = 2;
  tt.Text1 = "one";
  tt.Text2 = "two";
  tt.ContentColor = HintColour{0, 0, 1, 1};
  HintEntity* shown = nullptr;
  // The callback runs inside Get, once the entity has its view and texts, so the pointer is
  // already set when Get returns.
  tt.OnShown = [&](HintEntity& e) { shown = &e; };
  std::shared_ptr<HintEntity> e = pool->Get(tt, &slot);
  EXPECT_EQ(shown, e.get());
  EXPECT_EQ(TextOf(e, "Text1") + TextOf(e, "Text2"), "onetwo");
  auto colourOf = [](const std::shared_ptr<HintEntity>& x, const char* child) {
    return x->View()->transform()->Find(child)->gameObject()->GetComponent<engine::Text>()->color();
  };
  EXPECT_EQ(colourOf(e, "Text2"), engine::Color(0, 0, 1, 1)) << "only the content colour: both";

  NormalTextEntityData plain = Text(504);
  HintEntity* shownPlain = nullptr;
  plain.OnShown = [&](HintEntity& x) { shownPlain = &x; };
  std::shared_ptr<HintEntity> p = pool->Get(plain, &slot);
  EXPECT_EQ(shownPlain, p.get()) << "a plain text's callback gets the entity with its text set";

  ScrollTITTextItemEntityData tit;
  tit.Id = 511;
  tit.Duration = 3;
  tit.IconName = "rifle";
  // Mirroring is done with a negative x scale on the icon object, which the check below reads.
  tit.MirrorIcon = true;
  tit.Text1Color = HintColour{1, 0, 0, 1};
  std::shared_ptr<HintEntity> icon = pool->Get(tit, &slot);
  auto iconObject = icon->View()->transform()->Find("Icon");
  EXPECT_EQ(iconObject->localScale().x, -1);
  ASSERT_TRUE(iconObject->gameObject()->GetComponent<AtlasImage>()) << "added when missing";
  EXPECT_EQ(iconObject->gameObject()->GetComponent<AtlasImage>()->spriteName(), "ui/hints/icons/rifle");
  EXPECT_EQ(colourOf(icon, "Text1"), engine::Color(1, 0, 0, 1));
}

TEST_F(HintPresenters, ThePoolReusesEntitiesWithViewsAndPreloads) {
  std::shared_ptr<HintEntity> first = pool->Get(Text(501), &slot);
  // Finishing queues the entity and its view separately, which is why there are two counters to
  // check.
  first->Finish();
  EXPECT_EQ(pool->IdleEntities(HintKind::NormalText), 1u);
  EXPECT_EQ(pool->IdleViews("hint_small"), 1u);
  EXPECT_EQ(first->View()->transform()->localScale(), engine::Vector3(0, 0, 0)) << "a recycled view is hidden";
  // Rows 501 and 502 share a prefab path, so the idle entity and its view fit the new request.
  std::shared_ptr<HintEntity> again = pool->Get(Text(502, 0), &slot);
  EXPECT_EQ(again, first) << "reused, and initialised again";
  EXPECT_EQ(again->Request().Id, 502);
  EXPECT_FLOAT_EQ(again->Duration(), 2.0f) << "0 takes the row's duration";
  EXPECT_EQ(TextOf(again, "Text"), "text 502");
  EXPECT_TRUE(again->IsActive());

  // An idle entity of another path's view: a new entity, the idle one stays queued.
  again->Finish();
  // The idle entity belongs to hint_small and this row needs hint_banner, so it is passed over
  // rather than given another view.
  std::shared_ptr<HintEntity> banner = pool->Get(Text(401), &slot);
  EXPECT_NE(banner, first);
  EXPECT_EQ(pool->IdleEntities(HintKind::NormalText), 1u);

  // A destroyed view is dropped: only the entity is queued.
  banner->Finish();
  std::shared_ptr<HintEntity> lost = pool->Get(Text(401, 0.0001f), &slot);
  EXPECT_FLOAT_EQ(lost->Duration(), 0.0001f);
  // The view can vanish while its hint is showing. Finish must then keep the dead object out of
  // the view queue, or a later Get would hand it out.
  engine::Object::DestroyImmediate(lost->View().get());
  lost->Finish();
  EXPECT_EQ(pool->IdleViews("hint_banner"), 0u);
  EXPECT_EQ(pool->IdleEntities(HintKind::NormalText), 2u);

  auto parent = Child("Preloaded")->transform();
  // Two views are made for each path, six under the parent; hint_small counts three with the one
  // recycled earlier.
  pool->Preload(parent, {"hint_small", "hint_banner", "hint_countdown"});
  EXPECT_EQ(pool->IdleViews("hint_banner"), 2u);
  EXPECT_EQ(pool->IdleViews("hint_countdown"), 2u);
  EXPECT_EQ(pool->IdleViews("hint_small"), 3u) << "one recycled before";
  EXPECT_EQ(parent->childCount(), 6);

  kestrel::testing::LogCapture log;
  EXPECT_FALSE(pool->Get(Text(999), &slot)) << "no row";
  EXPECT_FALSE(pool->Get(Text(501), nullptr)) << "no slot";
  EXPECT_EQ(log.Errors(), 1u);
  // Clear gives up the pool's references, while the objects go on living under their parent.
  pool->Clear();
  EXPECT_EQ(pool->IdleViews("hint_small"), 0u);
  EXPECT_EQ(parent->childCount(), 6) << "dropped, not destroyed";
}

TEST_F(HintPresenters, StacksKeepThreeLinesBelowTheirTemplate) {
  auto slotObject = ScrollSlot(canvas, "12");
  HintSlot scrollSlot{12, slotObject->transform()};
  // Without a stack the call creates one, keyed by the slot's number, and returns it. The calls
  // below pass that stack in, so their items join it.
  std::unique_ptr<HintStack> stack = pool->GetIntoStack(Item("a"), &scrollSlot, nullptr);
  ASSERT_TRUE(stack);
  EXPECT_EQ(stack->key(), 12);
  EXPECT_FLOAT_EQ(stack->spacing(), 30);
  // Three is the limit, so adding d finishes a. The rest are placed and named again from the top:
  // b at 100, c at 70 and d at 40.
  for (const char* text : {"b", "c", "d"}) pool->GetIntoStack(Item(text), &scrollSlot, stack.get());
  ASSERT_EQ(stack->items().size(), 3u);
  EXPECT_EQ(TextOf(stack->items()[0], "Text1"), "b") << "the fourth finished the first";
  EXPECT_EQ(pool->IdleEntities(HintKind::ScrollTTText), 1u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(stack->items()[i]->GetLocalPosition().y, 100 - 30.0f * i);
    EXPECT_EQ(stack->items()[i]->GetName(), "item" + std::to_string(i));
  }
  // Removing the middle line finishes it and closes the gap, so d moves from 40 to 70.
  stack->Remove(stack->items()[1]);
  ASSERT_EQ(stack->items().size(), 2u);
  EXPECT_EQ(TextOf(stack->items()[1], "Text1"), "d");
  EXPECT_FLOAT_EQ(stack->items()[1]->GetLocalPosition().y, 70) << "the newest moves up";
  stack->Clear();
  EXPECT_TRUE(stack->items().empty());
  // One was pushed out, one removed and two cleared, which makes four.
  EXPECT_EQ(pool->IdleEntities(HintKind::ScrollTTText), 4u) << "each finished once";
}

// Runs a group handler on a small canvas with slots for groups 5 and 6. The slots exist before the
// handler is constructed, and the handler is registered for type 0, so hints can reach it directly
// or through the center.
class GroupHandlerTest : public HintPresenters {
 protected:
  GroupHandlerTest() {
    auto root = Child("Canvas");
    auto slots = Child(GroupHintHandler::kSlots, root);
    Child("5", slots);
    Child("006", slots);
    Child(GroupHintHandler::kPreload, root);
    handler = std::make_shared<GroupHintHandler>(root->transform());
    HintCenter::RegisterHandler(handler, 0, false);
    handler->SetEnabled(true);
  }
  std::vector<int> Shown() const {
    std::vector<int> ids;
    for (const auto& e : handler->entities()) ids.push_back(e->Request().Id);
    return ids;
  }
  std::shared_ptr<GroupHintHandler> handler;
};

TEST_F(GroupHandlerTest, OneHintPerGroupByPriorityAndRepeatsRestart) {
  handler->Show(Text(501), false);  // priority 2
  handler->Show(Text(502, 2, 5, 1), false);
  EXPECT_EQ(Shown(), std::vector<int>{501}) << "a lower priority is ignored";
  handler->Show(Text(503, 2, 5, 2), false);
  EXPECT_EQ(Shown(), std::vector<int>{503}) << "the same priority replaces";

  std::shared_ptr<HintEntity> shown = handler->entities()[0];
  handler->Update(0);
  Advance(1.5);
  // A repeat of the shown id restarts its time instead of making a new entity. 1.5 s and 1.0 s
  // together exceed the duration of 2, so without the restart the hint would have moved past state
  // 3.
  handler->Show(Text(503, 2, 5, 2), false);
  EXPECT_EQ(handler->entities()[0], shown) << "a repeat is absorbed";
  Advance(1.0);
  handler->Update(0);
  EXPECT_LE(handler->entities()[0]->State(), 3) << "restarted: not fading after 2.5 s";
  // The pool hands the finished entity out again: a new showing starts at state 0.
  handler->Show(Text(503, 2, 5, 2), true);
  EXPECT_EQ(handler->entities()[0]->State(), 0) << "forced: a new one";
  EXPECT_EQ(handler->entities().size(), 1u);

  handler->Update(0);
  // Jumps to the fade-out without waiting. From there a repeat is no longer absorbed, because the
  // old showing is already on its way out.
  static_cast<HintEntityBase&>(*handler->entities()[0]).JumpTo(HintEntityBase::kFadeOut);
  handler->Show(Text(503, 2, 5, 2), false);
  EXPECT_EQ(handler->entities()[0]->State(), 0) << "fading out: replaced";

  handler->Show(Text(504, -1, 6, 0), false);
  handler->Show(Text(504, -1, 6, 0), false);
  EXPECT_EQ(Shown(), (std::vector<int>{503, 504})) << "slot 006 serves group 6; a kept hint absorbs repeats";
  // A long jump of the clock does not skip states, so it takes several updates to lead the timed
  // hint through to its removal.
  for (int i = 0; i < 8; ++i) {
    Advance(100);
    handler->Update(0);
  }
  EXPECT_EQ(Shown(), std::vector<int>{504}) << "the timed one ended, the kept one stays";
  handler->Hide(504);
  EXPECT_TRUE(Shown().empty());

  kestrel::testing::LogCapture log;
  handler->Show(Text(501, 2, 9), false);
  EXPECT_EQ(log.Errors(), 1u) << "no slot for group 9";
}

TEST_F(GroupHandlerTest, DisabledHandlersFinishWhatTheyShowAndReleasingLeavesTheCenter) {
  HintCenter::Show(501);
  ASSERT_EQ(Shown(), std::vector<int>{501});
  // Disabling refuses new hints but leaves the shown ones to run out, so Update has to be called
  // on a disabled handler too.
  handler->SetEnabled(false);
  HintCenter::Show(503);
  EXPECT_EQ(Shown(), std::vector<int>{501}) << "disabled: ignored";
  for (int i = 0; i < 6; ++i) {
    Advance(1);
    handler->Update(0);
  }
  EXPECT_TRUE(Shown().empty()) << "still finished";
  handler->SetEnabled(true);
  HintCenter::Show(501);
  HintCenter::Show(504);
  // The first number is the handler's type and the second the group. 504 is in another group and
  // stays until ClearHints empties the whole handler.
  HintCenter::HideGroup(0, 5);
  EXPECT_EQ(Shown(), std::vector<int>{504});
  HintCenter::ClearHints(0);
  EXPECT_TRUE(Shown().empty());
  // Releasing the handler directly also takes it out of the center, so a later show finds no
  // handler for type 0.
  handler->Release();
  EXPECT_EQ(HintCenter::GetHandler(0), nullptr);
  EXPECT_FALSE(HintCenter::Show(501));
}

TEST_F(HintPresenters, SlotNamesAreGroupNumbers) {
  auto root = Child("Canvas");
  auto slots = Child(GroupHintHandler::kSlots, root);
  Child("12", slots);
  Child("012", slots);
  // Leading zeros are dropped, so both children claim group 12, and the constructor throws instead
  // of choosing one.
  EXPECT_THROW(GroupHintHandler{root->transform()}, std::invalid_argument) << "012 is 12 too";
  // The whole name has to be a number; a stray character before or after the digits is rejected.
  EXPECT_THROW(ParseHintSlotKey("x1"), std::invalid_argument);
  EXPECT_THROW(ParseHintSlotKey("1x"), std::invalid_argument);
  EXPECT_EQ(ParseHintSlotKey("012"), 12);
}

TEST_F(HintPresenters, TheScrollHandlerKeepsTheLastThreeOfAGroup) {
  auto root = Child("Feed");
  // The slot sits one level further down, under Column, and the handler has to find it there.
  ScrollSlot(Child("Column", root), "12");
  auto scroll = std::make_shared<ScrollHintHandler>(root->transform());
  HintCenter::SetDefaultHandler(scroll);
  const std::vector<HintColour> two = {HintColour{1, 0, 0, 1}, HintColour{0, 1, 0, 1}};
  // The stack for the slot exists before any hint is shown, so it can be inspected while still
  // empty.
  HintCenter::ShowScrollTT(510, "ignored", "x", two);
  EXPECT_TRUE(scroll->stacks()[0]->items().empty()) << "disabled";
  scroll->SetEnabled(true);
  for (const char* who : {"a", "b", "c", "d"}) HintCenter::ShowScrollTT(510, who, "x", two);
  ASSERT_EQ(scroll->stacks().size(), 1u);
  const auto& items = scroll->stacks()[0]->items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(TextOf(items[0], "Text1") + TextOf(items[2], "Text1"), "bd");
  scroll->SetEnabled(false);
  // Nothing new is accepted now, but the updates still carry the three remaining items through
  // their states until the stack is empty.
  for (int i = 0; i < 8; ++i) {
    Advance(2);
    scroll->Update(0);
  }
  EXPECT_TRUE(scroll->stacks()[0]->items().empty()) << "finished while disabled";
  HintCenter::RemoveDefaultHandler();
  EXPECT_EQ(HintCenter::GetDefaultHandler(), nullptr);
}

}  // namespace
}  // namespace kestrel::ui::testing
