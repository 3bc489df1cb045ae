/*
 * Gives each UI test a fresh clock, player, sound emitter and canvas, with helpers that build
 * objects under that canvas. A test moves time by calling Frame, which advances the shared clock
 * and then ticks the player. Tweens and the emitter source are global, so the destructor resets
 * them before the members go.
 */
#pragma once
// A player on a manual clock, a canvas and the sound stand-in with a music emitter.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "platform/SoundEngine.h"
#include "ui/AudioHelper.h"
#include "ui/SoundCues.h"

namespace kestrel::ui::testing {

class UiTestBase : public ::testing::Test {
 protected:
  // The player takes the clock, so clock must stay declared before player: members are built in
  // declaration order.
  UiTestBase() : clock(std::make_shared<engine::ManualClock>()), player(std::make_unique<engine::Player>(clock)) {
    platform::SoundEngine::Install(nullptr);
    emitter = engine::GameObject::Create("MusicEmitter");
    // The lambda holds this and reads emitter at each call, so a test may swap the emitter; the
    // destructor must remove it before the fixture dies.
    UiAudio::SetEmitterSource([this] { return emitter; });
    AudioHelper::SetSoundSwitch(nullptr);
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::RectTransform::Of(canvas)->SetSizeDelta({1920, 1080});
  }
  ~UiTestBase() override {
    engine::Tween::KillAll();
    UiAudio::SetEmitterSource(nullptr);
  }

  // The clock moves first so that the tick sees the new time.
  void Frame(double seconds = 0.25) {
    clock->AdvanceSeconds(seconds);
    player->Tick();
  }

  // A null parent means the canvas.
  engine::Ref<engine::GameObject> Child(const std::string& name, engine::Ref<engine::GameObject> parent = nullptr) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
    go->transform()->SetParent((parent ? parent : canvas)->transform(), false);
    engine::RectTransform::Of(go);
    return go;
  }

  /// A horizontal scroll view of 200 x 100 over a 600-wide content whose left edge is at the view's.
  template <class S>
  engine::Ref<S> HorizontalScroll(engine::Ref<engine::GameObject>& view) {
    view = Child("Scroll");
    engine::RectTransform::Of(view)->SetSizeDelta({200, 100});
    auto scroll = view->AddComponent<S>();
    auto content = engine::RectTransform::Of(Child("Content", view));
    content->SetSizeDelta({600, 100});
    content->SetPivot({0, 0});
    // From the centre of a 200 x 100 view, -100 and -50 reach its lower left corner, where the
    // zero pivot puts the content's own corner.
    content->SetAnchoredPosition({-100, -50});
    scroll->content = content;
    scroll->vertical = false;
    return scroll;
  }

  std::vector<uint32_t> PostedIds() const {
    std::vector<uint32_t> ids;
    for (auto& p : platform::SoundEngine::StandIn()->posted()) ids.push_back(p.eventId);
    return ids;
  }

  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
  engine::Ref<engine::GameObject> emitter;
  engine::Ref<engine::GameObject> canvas;
};

}  // namespace kestrel::ui::testing
