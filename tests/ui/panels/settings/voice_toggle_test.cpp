// The voice toggle widget and panel view over a settings store in a temp
// folder, the permissions stand-in (which answers in a later call) and the
// application hooks: the images, the posted switches, a refusal, an inactive
// voice module, the hidden mode and two widgets redrawing together.
#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "core/AppEvent.h"
#include "platform/Permissions.h"
#include "session/AppHooks.h"
#include "support/TempDir.h"
#include "ui/PointerEventListener.h"
#include "ui/UIHelper.h"
#include "ui/UiTestBase.h"
#include "ui/misc/SmallViews.h"
#include "ui/panels/widgets/VoiceToggleWidget.h"
#include "util/SettingsStore.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui::testing {
namespace {

using Go = engine::Ref<engine::GameObject>;
using W = VoiceToggleWidget;

class VoiceToggles : public UiTestBase {
 protected:
  VoiceToggles() : store(dir.path()) {
    SettingsView::SetStoreSource([this] { return &store; });
    // The permissions are static and shared by all tests, so they are set back both here and in
    // the destructor.
    platform::Permissions::Install(nullptr);
    // Reads the member at each call, so a test can switch the voice module off after the widget
    // has been built.
    session::AppHooks::SetVoiceAvailableSource([this] { return active; });
    // Only records the event. Nothing carries it out, so a click changes neither the store nor the
    // images in these tests.
    session::AppHooks::SetAppEventPoster([this](const AppEvent& e) {
      posted.push_back(e);
      return true;
    });
    session::AppHooks::MatchFlowHooks hooks;
    hooks.teamRegistry = [this] { return &teams; };
    session::AppHooks::SetMatchFlowHooks(hooks);
  }
  ~VoiceToggles() override {
    session::AppHooks::Clear();
    platform::Permissions::Install(nullptr);
    SettingsView::SetStoreSource(nullptr);
  }
  // Each call makes a separate tree with both buttons, which lets two widgets exist side by side.
  // The widget finds its parts by these paths, so names and nesting must match.
  Go Prefab() {
    Go root = Child("Voice");
    for (const char* b : {W::kSpeakerPath, W::kMicPath}) {
      Go button = Child(b, root);
      Child(W::kOnPath, button)->AddComponent<engine::Image>();
      Child(W::kOffPath, button)->AddComponent<engine::Image>();
      Child(W::kClickPath, button);
    }
    return root;
  }
  // Takes the button's own object and goes down to its click child, because that child carries the
  // listener and the button does not.
  static void Click(const Go& button) {
    engine::PointerEventData e;
    button->transform()->Find(W::kClickPath)->gameObject()->GetComponent<PointerEventListener>()->OnPointerClick(e);
  }
  static platform::PermissionsStandIn* Permissions() { return platform::Permissions::StandIn(); }

  kestrel::testing::TempDir dir;
  util::SettingsStore store;
  util::TeamRegistry teams;
  bool active = true;
  std::vector<AppEvent> posted;
};

TEST_F(VoiceToggles, ImagesFollowTheSwitchesAndAGrantedClickPostsTheOpposite) {
  store.Record().audio.speakerOn = true;
  store.Record().audio.micOn = false;
  W widget(Prefab()->transform());
  EXPECT_TRUE(widget.speakerOn()->enabled());
  EXPECT_FALSE(widget.speakerOff()->enabled());
  EXPECT_FALSE(widget.micOn()->enabled());
  EXPECT_TRUE(widget.micOff()->enabled());

  Click(widget.micButton());
  EXPECT_TRUE(posted.empty()) << "the answer comes later";
  // Delivers the answer to the waiting request. The result does not say whether access was
  // granted: it is expected to be true for a refusal as well.
  ASSERT_TRUE(Permissions()->Answer(platform::MediaType::Audio, true));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].Type, 5);
  // The microphone was stored as off, so the event asks for on.
  EXPECT_TRUE(std::any_cast<bool>(posted[0].Payload));
}

TEST_F(VoiceToggles, ARefusalOrAnInactiveModulePostsNothing) {
  W widget(Prefab()->transform());
  Click(widget.speakerButton());
  ASSERT_TRUE(Permissions()->Answer(platform::MediaType::Audio, false));
  EXPECT_TRUE(posted.empty());
  // Switched off only after the first request was answered, so the zero count below can only mean
  // that the second click asked for nothing.
  active = false;
  Click(widget.speakerButton());
  EXPECT_EQ(Permissions()->pendingRequests(platform::MediaType::Audio), 0u) << "no request at all";
}

TEST_F(VoiceToggles, TheHiddenModeHidesTheWidgetAndLeavesItsImages) {
  // Must be set before the widget is built, as the check on the next line looks at what the
  // constructor did.
  teams.SetKind(W::kHiddenMode);
  W widget(Prefab()->transform());
  EXPECT_FALSE(UIHelper::IsShownByScale(widget.root()));
  const bool before = widget.speakerOn()->enabled();
  // Flips the stored switch, so a widget that still redrew while hidden could not keep its speaker
  // image unchanged.
  store.GetVoiceSettings().SetSpeakerOn(!store.Record().audio.speakerOn);
  EXPECT_EQ(widget.speakerOn()->enabled(), before);
}

TEST_F(VoiceToggles, TwoWidgetsRedrawOnAChangeAndAGoneOneIsNoLongerCalled) {
  // Held by pointer so that it can be destroyed in the middle of the test while the second widget
  // lives on.
  auto first = std::make_unique<W>(Prefab()->transform());
  W second(Prefab()->transform());
  // The count is shared by all voice settings, so the test compares it with itself and does not
  // expect a fixed number.
  const size_t listeners = util::VoiceSettings::ListenerCount();
  store.GetVoiceSettings().SetMicOn(true);
  EXPECT_TRUE(first->micOn()->enabled());
  EXPECT_TRUE(second.micOn()->enabled());
  first.reset();
  EXPECT_EQ(util::VoiceSettings::ListenerCount(), listeners - 1) << "its subscription ends with it";
  // A subscription left behind would now call into the destroyed widget; the remaining one still
  // has to redraw.
  store.GetVoiceSettings().SetMicOn(false);
  EXPECT_TRUE(second.micOff()->enabled());
}

}  // namespace
}  // namespace kestrel::ui::testing
