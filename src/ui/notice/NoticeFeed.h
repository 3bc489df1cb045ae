#pragma once
// A feed of a few notice lines that go by time: a notice takes the next free
// line (newest at the bottom) and stays `lifetime` seconds unless newer ones
// push it out; when the lines are full the oldest scrolls out and its removal
// timer is cancelled. An empty notice still takes a line, which stays hidden.
// Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/GameObjectSingleton.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/GameObject.h"

namespace kestrel::engine {
class Graphic;
class Text;
}  // namespace kestrel::engine

namespace kestrel::ui {

class NoticeFeedLine final : public engine::Behaviour {
 public:
  engine::Ref<engine::Graphic> accent;
  engine::Ref<engine::Text> text;
  engine::Color kindOneAccentColor{0, 0, 1, 1};
  engine::Color otherAccentColor{1, 0.92156863f, 0.015686275f, 1};
  engine::Color kindOneTextColor{0, 0, 1, 1};
  engine::Color otherTextColor{1, 0.92156863f, 0.015686275f, 1};
  /// The text the line shows (kept also without a text component).
  std::string shown;
  std::unique_ptr<engine::Component> Clone() const override;
};

class NoticeFeed final : public engine::Behaviour, public ComponentSingleton<NoticeFeed> {
 public:
  int lineCount = 3;
  float lifetime = 5.0f;
  engine::Ref<engine::GameObject> linePrefab;
  std::vector<engine::Ref<NoticeFeedLine>> lines;
  std::deque<int32_t> timerIds;
  int nextLine = 0;

  void Init();
  void Add(const std::string& text, int kind);
  void Release();
  /// Notices that took a line, and those of them whose time ran out, since the start.
  static int NoticesTaken() { return taken_; }
  static int NoticesExpired() { return expired_; }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override { Register(this); }
  // The scene's feed makes its lines once it is up and lets them go with it.
  void Start() override { Init(); }
  void OnDestroy() override {
    Release();
    Deregister(this);
  }

 private:
  void SetupLine(NoticeFeedLine& line, const std::string& text, int kind);
  void ScrollUp(int kind);
  static inline int taken_ = 0;
  static inline int expired_ = 0;
};

/// The item beside a team message: the last one handed over (0 before any).
class NoticeItemSlot final : public engine::Behaviour, public ComponentSingleton<NoticeItemSlot> {
 public:
  void Show(int32_t item) { item_ = item; }
  int32_t GetItem() const { return item_; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new NoticeItemSlot(*this));
  }

 protected:
  void Awake() override { Register(this); }
  void OnDestroy() override { Deregister(this); }

 private:
  int32_t item_ = 0;
};

}  // namespace kestrel::ui
