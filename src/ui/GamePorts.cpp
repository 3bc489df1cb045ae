/*
 * Connects the battle code's four ports to the interface's own services. Each adapter is stateless
 * and forwards its calls, converting arguments where the two sides differ. Views named by id go
 * through the view commands, while prompts are mapped from an enum to a view type and go to the
 * view manager directly. Install hands the adapters to the battle side, and Uninstall replaces
 * them with null.
 */
#include "ui/GamePorts.h"

#include <typeindex>

#include "battle/ports/Hints.h"
#include "battle/ports/Sounds.h"
#include "battle/ports/Texts.h"
#include "battle/ports/Views.h"
#include "ui/AudioHelper.h"
#include "ui/LanguageManager.h"
#include "ui/MessageViews.h"
#include "ui/SoundCues.h"
#include "ui/UiColors.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/misc/PromptViews.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintEntities.h"

namespace kestrel::ui {

namespace {

class HintSide final : public battle::HintPort {
 public:
  bool Show(int hintId, float duration, bool forceNew, const std::vector<std::string>& args, Shown onShown) override {
    // Without a callback the plain call is enough. Otherwise the callback is moved into a wrapper
    // that owns it, so it stays valid after this call returns, and that passes on the hint's view
    // instead of the hint entity, which the battle side does not see.
    if (!onShown) return HintCenter::Show(hintId, std::nullopt, duration, forceNew, args);
    return HintCenter::ShowWithArgs(hintId, args, duration,
                                    [onShown = std::move(onShown)](HintEntity& hint) { onShown(hint.View()); });
  }
  void Hide(int hintId) override { HintCenter::Hide(hintId); }
  void Clear(int type) override { HintCenter::ClearHints(type); }
  void ClearScrollItems() override { HintCenter::ClearDefaultHints(); }
  bool ShowScrollForSide(int hintId, const std::string& text, int teamId) override {
    // The team's colour comes first and opaque white second; the order matters, as the list
    // carries no other key.
    const std::vector<HintColour> colours = {UiColors::ForTeam(teamId), {1, 1, 1, 1}};
    return HintCenter::ShowScrollTT(hintId, text, colours, HintCenter::kNoDuration);
  }
};

// Opening, hiding and closing a prompt all use this mapping, so they agree on the view type. The
// killer camera leaves the switch by break and shares the final return, which also gives a value
// outside the enum a defined result.
std::type_index PromptType(battle::PromptView kind) {
  switch (kind) {
    case battle::PromptView::Player:
      return typeid(PlayerPromptView);
    case battle::PromptView::Timed:
      return typeid(TimedPromptView);
    case battle::PromptView::DeathNotice:
      return typeid(CountdownView);  // the player's name and the notice's seconds counting down
    case battle::PromptView::KillerCamera:
      break;
  }
  return typeid(KillerCameraView);
}

// Matches by dynamic_cast, so classes derived from these views count as well. The killer camera
// view is not in the list, so HidePrompts does not select it by that type. A new prompt kind needs
// an entry here if HidePrompts is to hide it, besides its case in PromptType.
bool IsPromptView(BaseView& view) {
  return dynamic_cast<PlayerPromptView*>(&view) || dynamic_cast<TimedPromptView*>(&view) ||
         dynamic_cast<CountdownView*>(&view);
}

class ViewSide final : public battle::ViewPort {
 public:
  void Open(int id, int layer, bool bringToFront, const std::any& data) override {
    ViewCommands::Open(id, layer, bringToFront, data);
  }
  void Hide(int id) override { ViewCommands::Hide(id); }
  void Close(int id) override { ViewCommands::Close(id); }
  void CloseAll() override { ViewCommands::CloseAll(); }
  void Refresh(int id, bool ignoreMissing, const battle::ViewArgs& data) override {
    ViewCommands::Refresh(id, ignoreMissing, data);
  }
  bool IsVisible(int id) override { return ViewCommands::IsVisible(id); }
  // The battle's start asks as a request: a kind without a list is logged, not thrown into the start.
  void PreloadViews(int mode) override { ViewManager::GetInstance().OnPreloadRequest(std::any(mode)); }

  // The record is handed on as the view's data without being unpacked, so its stored type has to
  // be the one the chosen view reads.
  void OpenPrompt(battle::PromptView kind, const std::any& record) override {
    ViewManager::GetInstance().Open(PromptType(kind), 0, true, record);
  }
  void HidePrompt(battle::PromptView kind) override { ViewManager::GetInstance().Hide(PromptType(kind), true); }
  void ClosePrompt(battle::PromptView kind) override { ViewManager::GetInstance().Close(PromptType(kind)); }
  void HidePrompts() override { ViewManager::GetInstance().HideAll(ViewManager::ViewPredicate(&IsPromptView)); }
};

class TextSide final : public battle::TextPort {
 public:
  std::string Get(int id) override { return LanguageManager::GetInstance().GetText(id); }
  std::string GetFormatted(int id, const std::vector<std::string>& args) override {
    // Converts the strings one by one in their given order, which the positions in the text's
    // format depend on.
    std::vector<engine::FormatArg> values(args.begin(), args.end());
    return LanguageManager::GetInstance().GetTextFormatted(id, values);
  }
};

class SoundSide final : public battle::SoundPort {
 public:
  uint32_t PostEvent(std::string_view name, const engine::Ref<engine::GameObject>& emitter) override {
    return AudioHelper::PostEvent(name, emitter);
  }
  uint32_t PostEventById(uint32_t eventId, const engine::Ref<engine::GameObject>& emitter) override {
    return AudioHelper::PostEventById(eventId, emitter);
  }
  uint32_t PostInterfaceEvent(std::string_view name) override {
    // Interface sounds have no battle object to play from, so the shared interface emitter stands
    // in for the one the other calls are given.
    return AudioHelper::PostEvent(name, UiAudio::Emitter());
  }
  int SetSwitch(uint32_t groupId, uint32_t stateId, const engine::Ref<engine::GameObject>& emitter) override {
    return AudioHelper::SetSwitch(groupId, stateId, emitter);
  }
  int SetObjectRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& object) override {
    return AudioHelper::SetObjectRtpcValue(parameterId, value, object);
  }
  int SetRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& emitter) override {
    return AudioHelper::SetRtpcValue(parameterId, value, emitter);
  }
  void StopPlayingId(uint32_t playingId) override { AudioHelper::StopPlayingId(playingId); }
  // The result code and the bank id pointer pass straight through; the caller owns the variable
  // behind the pointer.
  int LoadBank(std::string_view bankName, int memoryPool, uint32_t* bankId) override {
    return AudioHelper::LoadBank(bankName, memoryPool, bankId);
  }
  int UnloadBank(uint32_t bankId) override { return AudioHelper::UnloadBank(bankId); }
  bool SoundOn() override { return AudioHelper::SoundOn(); }
};

// Never destroyed: the game may still call through them while statics go at exit.
template <class Side>
Side* Instance() {
  // One object for each adapter type, made on the first call. Later calls return the same pointer,
  // which is why a repeated Install changes nothing.
  static Side* side = new Side();
  return side;
}

}  // namespace

void GamePorts::Install() {
  battle::Hints::Install(Instance<HintSide>());
  battle::Views::Install(Instance<ViewSide>());
  battle::Texts::Install(Instance<TextSide>());
  battle::Sounds::Install(Instance<SoundSide>());
}

// Only the pointers are taken back. The adapters stay alive, so a later Install hands out the same
// objects again.
void GamePorts::Uninstall() {
  battle::Hints::Install(nullptr);
  battle::Views::Install(nullptr);
  battle::Texts::Install(nullptr);
  battle::Sounds::Install(nullptr);
}

}  // namespace kestrel::ui
