// Network quality widgets: levels and pictures, the ping label's text and
// colour, reachability changes, and latency sources over the ping service
// with the engine's echo ping answering on the test clock.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Ping.h"
#include "engine/SerializedAsset.h"
#include "engine/ui/UiComponents.h"
#include "engine/WebRequest.h"
#include "render/PingService.h"
#include "session/LinkStates.h"
#include "ui/NetworkStatus.h"
#include "ui/UIRoot.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::NetworkReachability;

// Feeds pings and network types into the label, the icon, the watcher and the source, and checks
// the level, picture, text and announced values that come out. Watcher and source pass values on
// through their changed events, which the tests catch in a vector or, in the prefab test, wire to
// the label of the same instance. Echo pings are answered by a responder set in the test and timed
// by the frames it runs. Responder, reachability and link pings are global, so the destructor sets
// them back.
class NetworkStatus : public UiTestBase {
 protected:
  NetworkStatus() {
    // The index follows the level: 0 to 2 are the Wi-Fi pictures from bad to good, 3 to 5 the
    // carrier ones. A level n is therefore S(n) on Wi-Fi and S(3 + n) on a carrier.
    for (int i = 0; i < 6; ++i) sprites.push_back(std::make_unique<engine::Sprite>("s" + std::to_string(i)));
    engine::Network::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  ~NetworkStatus() override {
    engine::Ping::SetResponder(nullptr);
    engine::Network::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    session::LobbyLinkState::SetPing(0);
    session::BattleLinkState::SetPing(0);
  }
  // Hands out a reference without ownership; the vector owns the sprites and must keep them as
  // long as a widget shows one.
  engine::Ref<engine::Sprite> S(int i) { return engine::Ref<engine::Sprite>(sprites[static_cast<size_t>(i)].get()); }

  engine::Ref<PingLabel> MakeLabel() {
    auto go = Child("Ping");
    auto l = go->AddComponent<PingLabel>();
    l->wifiBad = S(0), l->wifiMedium = S(1), l->wifiGood = S(2);
    l->cellularBad = S(3), l->cellularMedium = S(4), l->cellularGood = S(5);
    l->image = Child("Icon", go)->AddComponent<engine::Image>();
    l->label = Child("Text", go)->AddComponent<engine::Text>();
    return l;
  }

  std::vector<std::unique_ptr<engine::Sprite>> sprites;
};

TEST_F(NetworkStatus, TheLabelShowsLevelColourAndACappedNumber) {
  auto l = MakeLabel();
  l->SetOnWifi(true);
  struct Case {
    int ms, level;
    const char* text;
    engine::Color colour;
  };
  const engine::Color green{0, 1, 0, 1}, yellow{1, 0.92156863f, 0.015686275f, 1}, red{1, 0, 0, 1};
  // The cases sit on both sides of the limits: 99 is good, 100 and 300 are medium, 301 is bad.
  // Text is capped at 999, and a negative ping counts as bad and reads 999 as well.
  for (const Case& c : {Case{99, 2, "99", green}, Case{100, 1, "100", yellow}, Case{300, 1, "300", yellow},
                        Case{301, 0, "301", red}, Case{1500, 0, "999", red}, Case{-5, 0, "999", red}}) {
    l->SetPing(c.ms);
    EXPECT_EQ(l->level(), c.level) << c.ms;
    EXPECT_EQ(l->label->text(), c.text) << c.ms;
    EXPECT_EQ(l->label->color(), c.colour) << c.ms;
    EXPECT_EQ(l->image->sprite(), S(c.level)) << "the Wi-Fi picture of the level";
  }
  l->showUnit = true;
  l->SetPing(1500);
  EXPECT_EQ(l->label->text(), std::string("999") + PingLabel::kUnit);

  // Type 1 is the carrier network. The level is still 0 from the ping of 1500, so the picture
  // moves from S(0) to S(3) without a new ping.
  l->SetNetworkType(1);
  EXPECT_EQ(l->image->sprite(), S(3)) << "carrier, bad";
  // A ping of 50 raises the level to 2 first, so the drop to 0 can come only from the loss of the
  // network. The carrier pictures serve for no network too.
  l->SetPing(50);
  l->SetNetworkType(0);
  EXPECT_EQ(l->level(), 0) << "no network is bad";
  EXPECT_EQ(l->image->sprite(), S(3));
  l->SetNetworkType(7);
  EXPECT_FALSE(l->onWifi());
}

TEST_F(NetworkStatus, ALabelHiddenUntilAValueAppearsWithTheFirstPing) {
  auto go = Child("Holder");
  // The object stays inactive until its fields are set, so the label sees hiddenUntilValue when it
  // starts.
  go->SetActive(false);
  auto l = go->AddComponent<PingLabel>();
  l->image = Child("Icon", go)->AddComponent<engine::Image>();
  l->label = Child("Text", go)->AddComponent<engine::Text>();
  l->hiddenUntilValue = true;
  go->SetActive(true);
  Frame();
  EXPECT_FALSE(l->image->gameObject()->activeSelf());
  EXPECT_FALSE(l->label->gameObject()->activeSelf());
  l->SetPing(42);
  EXPECT_TRUE(l->image->gameObject()->activeSelf());
  EXPECT_TRUE(l->label->gameObject()->activeSelf());
}

TEST_F(NetworkStatus, TheIconFollowsTheEnginesNetworkType) {
  auto icon = Child("Quality")->AddComponent<NetworkQualityIcon>();
  icon->wifiBad = S(0), icon->wifiMedium = S(1), icon->wifiGood = S(2);
  icon->cellularBad = S(3), icon->cellularMedium = S(4), icon->cellularGood = S(5);
  icon->image = Child("Image")->AddComponent<engine::Image>();
  // A ping of 150 is level 1, and the local area network set by the fixture selects the Wi-Fi
  // picture S(1).
  icon->SetPing(150);
  EXPECT_TRUE(icon->onWifi());
  EXPECT_EQ(icon->image->sprite(), S(1));
  engine::Network::SetInternetReachability(NetworkReachability::NotReachable);
  // The icon takes up the changed reachability with this call. Unlike the label, it keeps the
  // level of the ping without a network: 20 is level 2, so the picture is S(3 + 2).
  icon->SetPing(20);
  EXPECT_FALSE(icon->onWifi());
  EXPECT_EQ(icon->image->sprite(), S(5)) << "without network a carrier picture of the level";
  icon->SetNetworkType(9);
  EXPECT_FALSE(icon->onWifi()) << "unknown types are ignored";
}

TEST_F(NetworkStatus, TheWatcherChecksAboutOnceASecondAndReportsOnlyChanges) {
  auto go = Child("Watcher");
  go->SetActive(false);
  auto w = go->AddComponent<ReachabilityWatcher>();
  std::vector<int> seen;
  // The listener is attached while the object is inactive; attached later, it could miss the
  // report made at the start.
  w->changed.AddListener([&](int r) { seen.push_back(r); });
  go->SetActive(true);
  Frame();
  EXPECT_EQ(seen, (std::vector<int>{2})) << "reported at start, once";
  engine::Network::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  // Three frames stay below the watcher's interval and three more pass it. The change is then
  // reported once, as 1 for the carrier after the 2 for the local network.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(seen.size(), 1u) << "not yet a second";
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(seen, (std::vector<int>{2, 1}));
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(seen.size(), 2u) << "no change, no report";
}

TEST_F(NetworkStatus, SourcesReadTheLinksAndTheSameHostRefreshesOnce) {
  session::LobbyLinkState::SetPing(35);
  // The battle link is given a round trip and reports half of it, 45 for 90.
  session::BattleLinkState::SetRoundTrip(90);
  auto go = Child("Source");
  // The object is never activated here, so no start-up refresh adds a value and the counts come
  // from the calls below alone.
  go->SetActive(false);
  auto src = go->AddComponent<PingSource>();
  std::vector<int> values;
  src->changed.AddListener([&](int ms) { values.push_back(ms); });
  EXPECT_EQ(src->value(), -1);
  src->SetHost("a.example");
  // The same host again starts no second refresh, so 35 is announced once.
  src->SetHost("a.example");
  EXPECT_EQ(values, (std::vector<int>{35})) << "kind 1: the lobby link";
  src->sourceKind = 2;
  src->Refresh();
  EXPECT_EQ(src->value(), 45) << "half the battle round trip";
  for (int kind : {0, 5, -1}) {
    src->sourceKind = kind;
    src->Refresh();
  }
  EXPECT_EQ(values.size(), 2u) << "other kinds do nothing";
  src->sourceKind = 1;
  src->SetValue(35);
  EXPECT_EQ(values.size(), 3u) << "an unchanged value is still announced";
}

TEST_F(NetworkStatus, EchoPingsReportWallTimeAndALaterFinishLeavesTheNewerPending) {
  engine::Ping::SetResponder([](const std::string& host) -> std::optional<int> {
    if (host == "fast") return 40;
    return std::nullopt;  // never answers
  });
  auto src = Child("Source")->AddComponent<PingSource>();
  src->sourceKind = 3;
  std::vector<int> values;
  src->changed.AddListener([&](int ms) { values.push_back(ms); });
  // Lets the start-up refresh pass while there is no host, so that the values below belong to the
  // hosts set there.
  Frame(0.05);  // its start-up refresh, before there is a host
  EXPECT_TRUE(values.empty());

  src->SetHost("fast");
  EXPECT_TRUE(src->HasPending());
  // The responder answers with 40, yet the source reports about 50, the length of the frame after
  // which it saw the ping done.
  Frame(0.05);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_NEAR(values[0], 50, 1) << "the time it was seen done, not the ping's own";
  EXPECT_FALSE(src->HasPending());

  src->SetHost("silent");  // never answers: reports past its limit
  // Nine frames of 0.1 stay within the limit and report nothing. The next one brings the wait to
  // about 1.05 seconds, and the source then announces a value above kLimitMs by itself.
  for (int i = 0; i < 9; ++i) Frame(0.1);
  EXPECT_EQ(values.size(), 1u);
  Frame(0.15);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_GT(values[1], PingSource::kLimitMs);

  // A measurement finishing after a newer one started leaves the newer one pending.
  src->SetHost("fast");
  // The responder changes after the first measurement has started, so that one still finishes
  // while the one begun next never gets an answer.
  engine::Ping::SetResponder([](const std::string&) -> std::optional<int> { return std::nullopt; });
  src->StartPing();
  Frame(0.05);
  EXPECT_EQ(values.size(), 3u) << "the first reported";
  EXPECT_TRUE(src->HasPending()) << "the newer measurement is still the pending one";
  src->StopPing();
  EXPECT_FALSE(src->HasPending());
  // These 1.2 seconds are longer than the wait after which an unanswered ping reported above, so a
  // measurement still alive would show itself here.
  for (int i = 0; i < 12; ++i) Frame(0.1);
  EXPECT_EQ(values.size(), 3u) << "a stopped measurement reports nothing";
  EXPECT_EQ(render::PingService::GetInstance()->PendingCount(), 0u);
}

TEST_F(NetworkStatus, WebRoundTripsKeepARunningValuePerAddress) {
  auto service = render::PingService::GetInstance();
  EXPECT_EQ(service->Average("http://a", 80), 80);
  // Each new value is averaged with the running one, not with the whole history: (80 + 40) / 2 is
  // 60, then (60 + 41) / 2 is 50.5, cut to 50. The second address starts afresh with its own first
  // value.
  EXPECT_EQ(service->Average("http://a", 40), 60);
  EXPECT_EQ(service->Average("http://a", 41), 50);
  EXPECT_EQ(service->Average("http://b", 7), 7);
}

// A prefab wires its watcher's and its source's events to its label: each
// instance's label follows its own watcher and source, not the prefab's.
TEST_F(NetworkStatus, APrefabsWatcherAndSourceFeedItsOwnLabel) {
  // Both registrations come before the prefab is read, because it names its components by type.
  engine::RegisterUiComponents();
  RegisterInterfaceComponents();
  session::LobbyLinkState::SetPing(120);
  // The "." in changedLabels points at the object that holds the component, here the root with the
  // PingLabel. Each copy must resolve it within its own tree.
  auto asset = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Ping",
      "components": [{"type": "RectTransform"},
                     {"type": "PingLabel", "fields": {"image": "Icon", "label": "Label", "showUnit": true, "hiddenUntilValue": true}},
                     {"type": "ReachabilityWatcher", "fields": {"changedLabels": ["."]}},
                     {"type": "PingSource", "fields": {"sourceKind": 1, "changedLabels": ["."]}}],
      "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                   {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}})",
                                              "ping.prefab");
  ASSERT_NE(asset, nullptr);
  auto first = asset->Instantiate(canvas->transform());
  auto second = asset->Instantiate(canvas->transform());
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  auto a = first[0]->GetComponent<PingLabel>();
  auto b = second[0]->GetComponent<PingLabel>();
  ASSERT_NE(a->label, nullptr);
  ASSERT_NE(a->label, b->label) << "each instance's label points into its own tree";
  Frame();  // the starts run
  // The lobby ping of 120 lies between 100 and 300, so both labels show level 1.
  for (const auto& l : {a, b}) {
    EXPECT_TRUE(l->onWifi()) << "the watcher reported the local area network on enable";
    EXPECT_EQ(l->level(), 1);
    EXPECT_EQ(l->label->text(), "120" + std::string(PingLabel::kUnit));
    EXPECT_TRUE(l->label->gameObject()->activeSelf()) << "the source reports again as it starts, after the label hid itself";
  }
  engine::Network::SetInternetReachability(NetworkReachability::NotReachable);
  // Calls the first instance's parts directly and runs no frame, so the second watcher has no turn
  // to notice the changed network.
  first[0]->GetComponent<ReachabilityWatcher>()->Report(0);
  // The order matters: losing the network puts the level to 0, and the ping of 40 then lifts it to
  // 2.
  first[0]->GetComponent<PingSource>()->SetValue(40);
  EXPECT_FALSE(a->onWifi());
  EXPECT_EQ(a->level(), 2);
  EXPECT_EQ(a->label->text(), "40" + std::string(PingLabel::kUnit));
  EXPECT_TRUE(b->onWifi()) << "the other instance heard nothing";
  EXPECT_EQ(b->label->text(), "120" + std::string(PingLabel::kUnit));
}

}  // namespace
}  // namespace kestrel::ui::testing
