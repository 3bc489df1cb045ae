/*
 * Runs a strip of text lines in which one timer per notice decides how long it stays. Init fills
 * the line list, Add writes at nextLine and schedules the removal, and ScrollUp takes the top
 * notice out, whether its time ran out or a newer one needs the room. Timer ids are queued in the
 * order of the notices, so the front id belongs to the top one. Release has to run before the feed
 * goes, since the timer callbacks hold a bare pointer to it.
 */
#include "ui/notice/NoticeFeed.h"

#include "core/TimerService.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"

namespace kestrel::ui {

std::unique_ptr<engine::Component> NoticeFeedLine::Clone() const { return std::make_unique<NoticeFeedLine>(*this); }

std::unique_ptr<engine::Component> NoticeFeed::Clone() const {
  // Takes over the settings alone; lines and timers stay with the source, and the copy makes its
  // own in Init.
  auto copy = std::make_unique<NoticeFeed>();
  copy->lineCount = lineCount;
  copy->lifetime = lifetime;
  copy->linePrefab = linePrefab;
  return copy;
}

void NoticeFeed::Init() {
  // Once: a feed made ready by hand before its start keeps its lines.
  if (!linePrefab || !lines.empty()) return;
  for (int i = 0; i < lineCount; ++i) {
    engine::Ref<engine::GameObject> go = engine::Object::Instantiate(linePrefab, transform(), false);
    engine::Ref<NoticeFeedLine> line = go ? go->GetComponent<NoticeFeedLine>() : nullptr;
    if (!line) line = go->AddComponent<NoticeFeedLine>();
    lines.push_back(line);
    go->SetActive(false);
  }
}

void NoticeFeed::Add(const std::string& text, int kind) {
  if (lines.empty()) return;
  // With three lines holding A, B and C, nextLine is 3: scrolling leaves B, C and a blank and sets
  // nextLine to 2, where D then goes.
  if (nextLine >= lineCount || nextLine >= static_cast<int>(lines.size())) ScrollUp(kind);
  NoticeFeedLine* line = lines[static_cast<size_t>(nextLine)].get();
  ++nextLine;
  if (line) SetupLine(*line, text, kind);
  ++taken_;
  timerIds.push_back(TimerService::GetInstance().Schedule(lifetime, [this, kind] {
    ++expired_;
    ScrollUp(kind);
  }));
}

void NoticeFeed::SetupLine(NoticeFeedLine& line, const std::string& text, int kind) {
  line.gameObject()->SetActive(!text.empty());
  line.shown = text;
  if (engine::Text* t = line.text.get()) {
    t->SetColor(kind == 1 ? line.kindOneTextColor : line.otherTextColor);
    t->SetText(text);
  }
  if (engine::Graphic* g = line.accent.get()) g->SetColor(kind == 1 ? line.kindOneAccentColor : line.otherAccentColor);
}

void NoticeFeed::ScrollUp(int kind) {
  const int count = static_cast<int>(lines.size());
  for (int i = 0; i + 1 < count; ++i)
    if (NoticeFeedLine* line = lines[static_cast<size_t>(i)].get()) {
      const NoticeFeedLine* below = lines[static_cast<size_t>(i) + 1].get();
      SetupLine(*line, below ? below->shown : std::string(), kind);
    }
  if (count > 0)
    if (NoticeFeedLine* last = lines.back().get()) SetupLine(*last, {}, kind);
  nextLine = std::max(0, nextLine - 1);
  if (!timerIds.empty()) {
    // After an expiry this id is the one that just fired; after a push-out it is still pending and
    // must not scroll a second time.
    TimerService::GetInstance().Cancel(timerIds.front());
    timerIds.pop_front();
  }
}

void NoticeFeed::Release() {
  linePrefab = nullptr;
  lines.clear();
  while (!timerIds.empty()) {
    TimerService::GetInstance().Cancel(timerIds.front());
    timerIds.pop_front();
  }
}

}  // namespace kestrel::ui
