// The quick message ring and list in a fixture battle: slots by angle, the
// highlight, the local team's list, and a ring without slots.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "config/ConfigTables.h"
#include "engine/ComponentRegistry.h"
#include "config/tables/setup_tables.gen.h"
#include "support/LogCapture.h"
#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/BattleNotice.h"
#include "battle/RequestSender.h"
#include "battle/features/SceneComponents.h"
#include "core/BattleSessionInfo.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/NetworkManager.h"
#include "peers/BattlePeer.h"
#include "support/PumpUntil.h"
#include "ui/battle/QuickMessages.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::HudChild;

class QuickMessages : public BattleHudTest {
 protected:
  QuickMessages() {
    std::vector<config::ConfigRow67> rows;
    // Team 1's messages 101 to 108 listed in reverse sort order; team 2's 201 and 202.
    for (int i = 0; i < 8; ++i) {
      config::ConfigRow67 r;
      r.SetId(i + 1);
      r.SetLabelTextId(108 - i);
      r.SetTeam(1);
      r.SetSortOrder(8 - i);
      rows.push_back(r);
    }
    for (int i = 0; i < 2; ++i) {
      config::ConfigRow67 r;
      r.SetId(20 + i);
      r.SetLabelTextId(201 + i);
      r.SetTeam(2);
      r.SetSortOrder(i + 1);
      rows.push_back(r);
    }
    auto table = std::make_shared<config::ConfigTable67>();
    table->SetRows(rows);
    saved = config::ConfigTables::GetConfigTable67();
    config::ConfigTables::SetConfigTable67(table);
  }
  ~QuickMessages() override { config::ConfigTables::SetConfigTable67(saved); }
  engine::Ref<QuickMessageWheel> Wheel(int slots) {
    auto object = HudChild(canvas, "Wheel");
    auto wheel = object->AddComponent<QuickMessageWheel>();
    wheel->pointer = HudChild(object, "Pointer")->transform();
    for (int i = 0; i < slots; ++i) {
      auto slot = HudChild(object, "Slot");
      slot->AddComponent<engine::Text>();
      wheel->items.push_back(slot->AddComponent<LocalizedText>());
    }
    return wheel;
  }
  std::shared_ptr<config::ConfigTable67> saved;
};

TEST_F(QuickMessages, AnglesPickSlotsCounterClockwiseFromTheTop) {
  AddLocal(1, "Rook");
  auto wheel = Wheel(8);
  Frame(0.01);
  EXPECT_EQ(wheel->items[0]->GetTextId(), 101) << "the local team's messages in their sort order";
  EXPECT_EQ(wheel->items[7]->GetTextId(), 108);
  struct Case {
    float angle;
    int slot;
  };
  for (const Case& c : {Case{90, 2}, Case{270, 6}, Case{350, 0}, Case{10, 0}, Case{30, 1}}) {
    wheel->SetAngle(c.angle);
    EXPECT_EQ(wheel->selectedIndex(), c.slot) << c.angle;
  }
  EXPECT_EQ(wheel->GetSelectedId(), 102);
  EXPECT_EQ(wheel->items[1]->GetLabel()->color(), wheel->highlight);
  EXPECT_NE(wheel->items[0]->GetLabel()->color(), wheel->highlight) << "the previous slot loses its highlight";
  wheel->SetSelecting(false);
  EXPECT_FALSE(wheel->pointer->gameObject()->activeSelf());
  EXPECT_NE(wheel->items[1]->GetLabel()->color(), wheel->highlight);
  wheel->SetSelecting(true);
  EXPECT_TRUE(wheel->pointer->gameObject()->activeSelf());
}

// A wheel that starts while the player has no character (down, or a replay playing) takes the team the
// session knows, not the other side's list; shown once the player stands again it keeps that list.
TEST_F(QuickMessages, AWheelStartedWithNoLocalCharacterTakesTheSessionsTeam) {
  auto wheel = Wheel(8);
  Frame(0.01);
  EXPECT_EQ(wheel->items[0]->GetTextId(), 101) << "team 1's first message in sort order";
  AddLocal(1, "Rook");
  wheel->SetShown(true);
  EXPECT_EQ(wheel->items[0]->GetTextId(), 101);
  EXPECT_EQ(wheel->items[7]->GetTextId(), 108);
}

TEST_F(QuickMessages, TheOtherTeamsListAndAWheelWithoutSlots) {
  AddLocal(2, "Wren");
  auto object = HudChild(canvas, "List");
  auto builder = object->AddComponent<QuickMessageListBuilder>();
  auto prefab = HudChild(nullptr, "Item");
  prefab->AddComponent<engine::Text>();
  prefab->AddComponent<LocalizedText>();
  builder->itemPrefab = prefab->AddComponent<QuickMessageItem>();
  Frame(0.01);
  ASSERT_EQ(object->transform()->childCount(), 2);
  auto first = object->transform()->GetChild(0)->gameObject()->GetComponent<QuickMessageItem>();
  EXPECT_EQ(first->id(), 201);
  int fired = 0;
  first->selected().AddListener([&](int id) { fired = id; });
  first->Fire();
  EXPECT_EQ(fired, 201);

  kestrel::testing::LogCapture log;
  auto empty = Wheel(0);
  empty->SetAngle(45);
  empty->Select(3);
  EXPECT_EQ(empty->selectedIndex(), 0);
  EXPECT_LE(log.Count(engine::LogType::Error, "no message slots"), 1u);
}

// The hold button over an 8-slot ring, its centre at (500, 500).
class QuickMessageHold : public QuickMessages {
 protected:
  QuickMessageHold() {
    // The requests go out on a real battle channel to the loopback battle peer.
    peer.Start(peers::BattlePeer::Mode::Plain);
    channels.SetLoginAcceptedSource([] { return true; });
    channels.Connect(battle::RequestSender::Channel, "127.0.0.1", peer.Port(), &client);
    EXPECT_TRUE(Pump([&] { return channels.IsChannelConnected(battle::RequestSender::Channel); }));
    EXPECT_TRUE(peer.WaitForHandshake());
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels));
    settings::RequestCooldown::GetInstance()->SetRemaining(0);
    sentBefore = QuickMessageButton::MessagesSent();
    AddLocal(1, "Rook");
    wheel = Wheel(8);
    auto object = HudChild(canvas, "Hold");
    object->transform()->SetPosition({500, 500, 0});
    group = object->AddComponent<engine::CanvasGroup>();
    button = object->AddComponent<QuickMessageButton>();
    button->handle = HudChild(object, "Handle")->transform();
    button->wheel = wheel;
    button->hint = HudChild(object, "Hint");
    button->coolDownFill = HudChild(object, "Fill")->AddComponent<engine::Image>();
    button->holdScale = {1.2f, 1.2f, 1.2f};
    Frame(0.01);
    wheel->SetShown(false);
  }
  ~QuickMessageHold() override {
    net::NetworkManager::GetInstance().SetSender(nullptr);
    QuickHintHolder::Current = nullptr;
  }
  template <class Pred>
  bool Pump(Pred done) {
    return kestrel::testing::PumpUntil([&] { channels.UpdateAll(); }, done);
  }
  /// The label texts of the quick messages the peer has received, once every one the button sent arrived.
  std::vector<int> Sent() {
    const size_t expected = static_cast<size_t>(QuickMessageButton::MessagesSent() - sentBefore);
    std::vector<int> texts;
    Pump([&] {
      texts.clear();
      for (const auto& r : peer.Messages()) {
        if (const auto* m = dynamic_cast<const net::BattleMessage670*>(r.message.get())) {
          // The byte is the row id above 104; team 1's row i + 1 is labelled 108 - i.
          texts.push_back(109 - (m->Data.Field1 - 104));
        }
      }
      return texts.size() >= expected;
    });
    return texts;
  }
  engine::PointerEventData At(float x, float y) {
    engine::PointerEventData e;
    e.position = {x, y};
    return e;
  }
  /// Frames of 0.1 s (a frame's time step is capped).
  void Wait(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) Frame(0.1);
  }
  /// Press, hold past the delay, drag to (x, y) and let go there.
  void HoldAndRelease(float x, float y) {
    auto down = At(500, 500);
    button->OnPointerDown(down);
    Frame(0.4);
    auto drag = At(x, y);
    button->OnDrag(drag);
    button->OnPointerUp(drag);
  }
  engine::Ref<QuickMessageWheel> wheel;
  engine::Ref<QuickMessageButton> button;
  engine::Ref<engine::CanvasGroup> group;
  net::ManualTimerService timers;
  net::MessageChannelSet channels{timers};
  BattleSessionInfo info;
  battle::BattleClient client{&channels, &info};
  peers::BattlePeer peer;
  int sentBefore = 0;
};

TEST_F(QuickMessageHold, ATapTogglesTheHintAndSendsNothing) {
  EXPECT_FALSE(button->hint->activeSelf());
  EXPECT_EQ(QuickHintHolder::Current, button->hint);
  for (bool shown : {true, false}) {
    auto e = At(500, 500);
    button->OnPointerDown(e);
    Frame(0.1);
    button->OnPointerUp(e);
    EXPECT_EQ(button->hint->activeSelf(), shown);
  }
  EXPECT_FALSE(wheel->IsShown()) << "the ring opens only after the hold delay";
  EXPECT_TRUE(Sent().empty());
  button->hint->SetActive(true);
  QuickHintHolder::Hide();
  EXPECT_FALSE(button->hint->activeSelf());
}

TEST_F(QuickMessageHold, AHoldOpensTheRingAndAReleaseOutsideSendsTheSlotOnce) {
  auto down = At(500, 500);
  button->OnPointerDown(down);
  Frame(0.4);
  EXPECT_TRUE(wheel->IsShown());
  EXPECT_EQ(button->transform()->localScale(), button->holdScale);
  auto left = At(400, 500);  // 90 degrees: slot 2
  button->OnDrag(left);
  EXPECT_EQ(wheel->selectedIndex(), 2);
  EXPECT_EQ(button->handle->position(), engine::Vector3(436, 500, 0)) << "the handle stops on the ring";
  button->OnPointerUp(left);
  EXPECT_EQ(Sent(), std::vector<int>{103});
  EXPECT_FALSE(wheel->IsShown());
  EXPECT_EQ(button->transform()->localScale(), engine::Vector3(1, 1, 1));
  EXPECT_EQ(button->handle->position(), engine::Vector3(500, 500, 0));

  Wait(3.5);
  HoldAndRelease(520, 510);  // inside the radius
  EXPECT_EQ(Sent().size(), 1u) << "a release inside the ring sends nothing";
  EXPECT_FALSE(wheel->IsShown());
  HoldAndRelease(600, 500);  // 270 degrees: slot 6
  EXPECT_EQ(Sent().back(), 107);
}

TEST_F(QuickMessageHold, WhileCoolingDownTheButtonIsDimmedAndTellsTheWait) {
  HoldAndRelease(500, 600);
  ASSERT_EQ(Sent(), std::vector<int>{101});
  Wait(1.0);
  EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
  EXPECT_FALSE(group->blocksRaycasts);
  engine::Ref<settings::RequestCooldown> sender = settings::RequestCooldown::GetInstance();
  EXPECT_NEAR(sender->GetRemaining(), 2.0f, 1e-3);
  EXPECT_NEAR(button->coolDownFill->fillAmount(), 2.0f / 3, 0.04) << "the remaining fraction";
  {
    // A send too early tells the wait in the battle feed and sends nothing.
    std::vector<std::string> feed;
    auto handler = battle::ContextEvent<battle::BattleNotice, std::any>::HandlerType(
        [&](const battle::BattleNotice&, const std::any& text) {
          if (const auto* s = std::any_cast<std::string>(&text)) feed.push_back(*s);
        });
    context().FeedEntryAdded.Add(handler);
    HoldAndRelease(500, 600);
    context().FeedEntryAdded.Remove(handler);
    EXPECT_EQ(Sent().size(), 1u);
    ASSERT_EQ(feed.size(), 1u);
    ASSERT_EQ(feed[0].rfind("wait ", 0), 0u) << feed[0];
    EXPECT_NEAR(std::stof(feed[0].substr(5)), sender->GetRemaining(), 0.05) << feed[0];
  }
  Wait(2.0);
  Frame(0.01);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  EXPECT_TRUE(group->blocksRaycasts);
  EXPECT_FLOAT_EQ(button->coolDownFill->fillAmount(), 0);

  kestrel::testing::LogCapture log;
  net::NetworkManager::GetInstance().SetSender(nullptr);
  EXPECT_FALSE(QuickMessageButton::SendMessage(101));
  EXPECT_EQ(log.Count(engine::LogType::Error, "there is no battle channel"), 1u) << log.Dump();
  EXPECT_TRUE(sender->IsReady()) << "a message that did not go out starts no cool-down";
  log.Clear();
  EXPECT_FALSE(QuickMessageButton::SendMessage(999));
  EXPECT_EQ(log.Count(engine::LogType::Error, "no message with text 999"), 1u) << log.Dump();
}

// A view's button and ring come from a prefab: the copy's references are the copy's own parts, so
// holding it opens the copy's ring, filled with the local team's messages, and sends one of them.
TEST_F(QuickMessageHold, ACopiedButtonHoldsAndSendsThroughItsOwnRing) {
  // The slots' texts are copied as the program copies them: by their registered type.
  engine::ComponentRegistry::Register<LocalizedText>("LocalizedText");
  auto original = HudChild(canvas, "Original");
  auto ring = HudChild(original, "Ring");
  auto ownWheel = ring->AddComponent<QuickMessageWheel>();
  ownWheel->pointer = HudChild(ring, "Pointer")->transform();
  for (const char* name : {"Message0", "Message1"}) {
    auto slot = HudChild(ring, name);
    slot->AddComponent<engine::Text>();
    ownWheel->items.push_back(slot->AddComponent<LocalizedText>());
  }
  ring->SetActive(false);
  auto held = original->AddComponent<QuickMessageButton>();
  held->handle = HudChild(original, "Handle")->transform();
  held->wheel = ownWheel;
  held->hint = HudChild(original, "Hint");
  original->SetActive(false);

  engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(original, canvas->transform());
  copy->SetActive(true);
  copy->transform()->SetPosition({500, 500, 0});
  auto button = copy->GetComponent<QuickMessageButton>();
  ASSERT_TRUE(button);
  ASSERT_TRUE(button->wheel);
  EXPECT_TRUE(button->wheel->transform()->IsChildOf(copy->transform())) << "not the original's ring";
  EXPECT_TRUE(button->hint->transform()->IsChildOf(copy->transform()));
  EXPECT_TRUE(button->handle->IsChildOf(copy->transform()));
  ASSERT_EQ(button->wheel->items.size(), 2u);
  for (const auto& item : button->wheel->items) EXPECT_TRUE(item->transform()->IsChildOf(copy->transform()));
  EXPECT_TRUE(button->wheel->pointer->IsChildOf(copy->transform()));

  Frame(0.01);
  auto down = At(500, 500);
  button->OnPointerDown(down);
  Frame(0.2);
  Frame(0.2);
  EXPECT_TRUE(button->wheel->IsShown());
  EXPECT_FALSE(ownWheel->IsShown()) << "the original's ring stays shut";
  Frame(0.05);  // the ring starts in the frame after it first shows
  auto up = At(500, 700);  // straight up: the first slot
  button->OnDrag(up);
  button->OnPointerUp(up);
  // Team 1's first message in sort order is the one of label 101.
  EXPECT_EQ(Sent(), std::vector<int>{101});
}

}  // namespace
}  // namespace kestrel::ui::testing
