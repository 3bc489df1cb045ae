/*
 * Checks the team roster panel and the page carousel on small object trees built by name. The
 * roster panel's Init binds two halves, turns on as many of their five slots as asked and calls a
 * factory for the member views; markers, tint and headers are then compared with the palette. The
 * palette's local side source is shared state, set and cleared by the fixture. The carousel tests
 * set the content position and current page, run the layout and read where each page lands after
 * wrapping.
 */
#include <gtest/gtest.h>

#include "core/CollectionErrors.h"
#include "ui/CarouselLayout.h"
#include "ui/TeamRosterPanel.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// Remembers only the slot it was made for, which lets a test check that item 2 really belongs to
// slot 2.
struct MemberView {
  engine::Ref<engine::GameObject> slot;
};

class RosterTest : public UiTestBase {
 protected:
  RosterTest() {
    panel = Child("Roster");
    Child(TeamRosterNames::kTitleA, panel)->AddComponent<engine::Text>();
    Child(TeamRosterNames::kTitleB, panel)->AddComponent<engine::Text>();
    for (const char* side : {TeamRosterNames::kLeft, TeamRosterNames::kRight}) {
      auto half = Child(side, panel);
      for (const char* n : {TeamRosterNames::kMarkerA, TeamRosterNames::kMarkerB, TeamRosterNames::kTint,
                            TeamRosterNames::kHeader}) {
        Child(n, half)->AddComponent<engine::Image>();
      }
      Child(TeamRosterNames::kCount, half)->AddComponent<engine::Text>();
      auto slots = Child(TeamRosterNames::kSlots, half);
      // The slots start at zero scale, so finding scale one after Init proves that the half set
      // it.
      for (int i = 0; i < 5; ++i) Child(std::to_string(i), slots)->transform()->SetLocalScale({0, 0, 0});
    }
    // The source reads the fixture's field at each call, so a test can switch sides midway; it
    // captures this and must be cleared in the destructor.
    TeamRosterPalette::SetLocalSideSource([this] { return localSide; });
  }
  ~RosterTest() override { TeamRosterPalette::SetLocalSideSource(nullptr); }

  // Counts its calls, so a test can tell how many views were really built.
  TeamRosterHalf<MemberView>::Factory Factory() {
    return [this](const engine::Ref<engine::GameObject>& slot) {
      ++made;
      return std::make_shared<MemberView>(MemberView{slot});
    };
  }
  engine::Ref<engine::GameObject> Slot(const char* side, int i) {
    return panel->transform()->Find(std::string(side) + "/Slots/" + std::to_string(i))->gameObject();
  }

  engine::Ref<engine::GameObject> panel;
  int localSide = 1;
  int made = 0;
};

TEST_F(RosterTest, HalvesBuildTheirCountOfFiveSlots) {
  TeamRosterPanel<MemberView> roster;
  // Three members on the left and seven on the right, against five slots on each side.
  roster.Init(panel, 0, Factory(), 3, 7);
  ASSERT_EQ(roster.left->Items().size(), 3u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Slot("Left", i)->activeSelf(), i < 3) << i;
  EXPECT_EQ(roster.left->GetItem(2)->slot, Slot("Left", 2));
  EXPECT_EQ(Slot("Left", 0)->transform()->localScale(), engine::Vector3::one());
  // Index 3 is past the left half's three items and throws, while indexes 5 and 6 on the right lie
  // within its seven and give empty entries.
  EXPECT_THROW(roster.left->GetItem(3), IndexOutOfRangeError);

  // Seven asked, five built: the entries past the slots stay empty.
  ASSERT_EQ(roster.right->Items().size(), 7u);
  EXPECT_TRUE(roster.right->GetItem(4));
  EXPECT_FALSE(roster.right->GetItem(5));
  EXPECT_FALSE(roster.right->GetItem(6));
  // Three views on the left and five on the right: the factory is not called for entries without a
  // slot.
  EXPECT_EQ(made, 8);
  EXPECT_TRUE(roster.titleA && roster.titleB);
  EXPECT_FALSE(roster.left->parts().tint->enabled());

  // The right half's slots are all active from the panel above, so a count of 0 has to switch them
  // off, not merely skip them.
  TeamRosterHalf<MemberView> empty;
  empty.Init(panel->transform()->Find("Right")->gameObject(), 0, Factory(), 0);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Slot("Right", i)->activeSelf());
}

TEST_F(RosterTest, SideMarkersColoursAndCount) {
  TeamRosterPanel<MemberView> roster;
  roster.Init(panel, 0, Factory(), 5, 5);
  // A reference to the half's own parts, so the checks below see each later change.
  auto& parts = roster.left->parts();
  roster.left->Set(1, 1, 4);
  EXPECT_TRUE(parts.markerA->enabled());
  EXPECT_FALSE(parts.markerB->enabled());
  EXPECT_EQ(parts.tint->color(), TeamRosterPalette::sideOne);
  EXPECT_EQ(parts.countLabel->text(), "4");
  roster.left->SetSide(2);
  roster.left->SetSideColour(2);
  EXPECT_FALSE(parts.markerA->enabled());
  EXPECT_TRUE(parts.markerB->enabled());
  EXPECT_EQ(parts.tint->color(), TeamRosterPalette::sideTwo);

  // The half is hidden by zero scale.
  roster.HideRight();
  EXPECT_EQ(roster.right->parts().root->transform()->localScale(), engine::Vector3::zero());
}

TEST_F(RosterTest, HeadersFollowTheLocalSide) {
  TeamRosterPanel<MemberView> roster;
  roster.Init(panel, 0, Factory(), 1, 1);
  EXPECT_EQ(roster.headerLeft->color(), TeamRosterPalette::localTeam);
  EXPECT_EQ(roster.headerRight->color(), TeamRosterPalette::otherTeam);
  // The source now answers 2, and a second panel initialised on the same tree gets the two header
  // colours swapped.
  localSide = 2;
  TeamRosterPanel<MemberView> other;
  other.Init(panel, 0, Factory(), 1, 1);
  EXPECT_EQ(other.headerLeft->color(), TeamRosterPalette::otherTeam);
  EXPECT_EQ(other.headerRight->color(), TeamRosterPalette::localTeam);
}

// Three pages in a viewport 1920 wide, so one full lap is 3 * 1920 = 5760.
class CarouselTest : public UiTestBase {
 protected:
  CarouselTest() {
    auto go = Child("Carousel");
    engine::RectTransform::Of(go)->SetSizeDelta({1920, 1080});
    carousel = go->AddComponent<CarouselLayout>();
    auto c = Child("Content", go);
    carousel->content = engine::RectTransform::Of(c);
    for (int i = 0; i < 3; ++i) Child("Page" + std::to_string(i), c)->AddComponent<engine::Image>();
  }
  float PageX(int i) { return engine::RectTransform::Of(carousel->content->transform()->GetChild(i)->gameObject())->anchoredPosition().x; }

  engine::Ref<CarouselLayout> carousel;
};

TEST_F(CarouselTest, WrapKeepsPagesWithinOneLapOfThePageWidth) {
  struct Case {
    float in, out;
  };
  // Positions from -1921 to 3840 stay as they are, both ends included. One step further moves by a
  // lap: -1922 + 5760 = 3838 and 3841 - 5760 = -1919. The last two cases lie several laps out and
  // must come back into range in a single call.
  for (Case c : {Case{-1921, -1921}, Case{-1922, 3838}, Case{3841, -1919}, Case{3840, 3840}, Case{0, 0},
                 Case{-1922 - 5760 * 4, 3838}, Case{3841 + 5760 * 2, -1919}}) {
    EXPECT_FLOAT_EQ(carousel->Wrap(c.in), c.out) << c.in;
  }
}

TEST_F(CarouselTest, PagesTakeSpritesAndWrapAsTheContentMoves) {
  engine::Sprite a("a"), b("b");
  carousel->sprites = {&a, &b};
  // With two sprites the valid pages are 0 and 1, so 2 comes round to 0. The three images take the
  // sprites in turn, and the third gets the first one again.
  carousel->currentPage = 2;
  Frame();  // start step, then layout
  EXPECT_EQ(carousel->currentPage, 0);
  auto page = [&](int i) { return carousel->content->transform()->GetChild(i)->gameObject()->GetComponent<engine::Image>(); };
  EXPECT_EQ(page(0)->sprite().get(), &a);
  EXPECT_EQ(page(1)->sprite().get(), &b);
  EXPECT_EQ(page(2)->sprite().get(), &a);
  EXPECT_FLOAT_EQ(PageX(0), -1920);
  EXPECT_FLOAT_EQ(PageX(1), 0);
  EXPECT_FLOAT_EQ(PageX(2), 1920);

  // One page and a bit to the left: the first two pages wrap round to the far end.
  carousel->content->SetAnchoredPosition({-1930, 0});
  carousel->LayOut();
  // Before wrapping the pages stand at -3850, -1930 and -10. The first two are below -1921 and
  // move up one lap; the third is within the range and stays.
  EXPECT_FLOAT_EQ(PageX(0), -3850 + 5760);
  EXPECT_FLOAT_EQ(PageX(1), -1930 + 5760);  // just past the left limit
  EXPECT_FLOAT_EQ(PageX(2), -10);

  // With the content back at 0, only the page number shifts the layout: page 1 puts everything one
  // width, 1920, to the right of where page 0 had it.
  carousel->content->SetAnchoredPosition({0, 0});
  carousel->currentPage = 1;  // viewport width * page
  carousel->LayOut();
  EXPECT_FLOAT_EQ(PageX(0), 0);
  EXPECT_FLOAT_EQ(PageX(1), 1920);
  EXPECT_FLOAT_EQ(PageX(2), 3840);
}

TEST_F(CarouselTest, EmptyContentWrapsNothing) {
  auto c = Child("Empty");
  carousel->content = engine::RectTransform::Of(c);
  // Without pages a lap has no length, so adding laps could never bring -5000 into range; the
  // value has to come back unchanged, and the layout has to accept having no children.
  EXPECT_FLOAT_EQ(carousel->Wrap(-5000), -5000);
  carousel->LayOut();
}

}  // namespace
}  // namespace kestrel::ui::testing
