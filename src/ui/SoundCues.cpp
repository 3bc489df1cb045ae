/*
 * Turns a cue number into an event id and posts it through AudioHelper on the object the installed
 * emitter source returns. The source is asked again for every post, so a changed emitter takes
 * effect at once.
 */
#include "ui/SoundCues.h"

#include "ui/AudioHelper.h"

namespace kestrel::ui {

const std::unordered_map<int, uint32_t>& SoundCueTable::Table() {
  // Allocated once on first use and never freed, so it stays usable while other statics are
  // destroyed at exit.
  static const auto* table = new std::unordered_map<int, uint32_t>{
      {0, NoSound},       {1, 3913596264u},  {2, 2741862509u},  {3, 2334883219u},  {4, 3023751318u},
      {5, 3890422075u},   {6, 3063820025u},  {7, 253131717u},   {8, 1565226792u},  {9, 3641796111u},
      {10, 3463038850u},  {11, 2818510198u}, {12, 2483208727u}, {13, 3215862121u}, {14, 3433149768u},
      {15, 1704741330u},  {16, 1208617282u}, {17, 1095029892u}, {18, 3522573506u}, {19, 1322057783u},
      {20, 332114316u},   {21, 4121101714u}, {22, 934049336u},  {23, 2856201063u}, {24, 503507697u},
      {25, 4142694713u}};
  return *table;
}

uint32_t SoundCueTable::GetEventId(int cue) {
  auto it = Table().find(cue);
  return it == Table().end() ? NoSound : it->second;
}

namespace {
std::function<engine::Ref<engine::GameObject>()>& Source() {
  static auto* f = new std::function<engine::Ref<engine::GameObject>()>();
  return *f;
}
}  // namespace

void UiAudio::SetEmitterSource(std::function<engine::Ref<engine::GameObject>()> source) { Source() = std::move(source); }

// Gives an empty reference until a source is installed.
engine::Ref<engine::GameObject> UiAudio::Emitter() { return Source() ? Source()() : engine::Ref<engine::GameObject>(); }

void UiAudio::PostEvent(std::string_view eventName) { AudioHelper::PostEvent(eventName, Emitter()); }

void UiAudio::PostEventById(uint32_t eventId) { AudioHelper::PostEventById(eventId, Emitter()); }

void SoundCuePlayer::Play(int cue) {
  uint32_t id = SoundCueTable::GetEventId(cue);
  // Cue 0 and cues outside the table, such as 26, both give NoSound and post nothing.
  if (id != SoundCueTable::NoSound) AudioHelper::PostEventById(id, UiAudio::Emitter());
}

}  // namespace kestrel::ui
