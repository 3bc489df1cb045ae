/*
 * Turns numbered messages into calls on the pick panel. The first open stores the match data and
 * icon source, sets the panel up and subscribes to the data's events; later opens reuse both.
 * Refresh messages read the current choice from that data, and its events hide the panel again.
 * Controls have to be bound before an open or refresh, since both use the panel without testing
 * it.
 */
#include "ui/selection/CharacterSelectView.h"

#include <cstdint>

#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/selection/CharacterPickPanel.h"
#include "ui/selection/SelectionHooks.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/PrepMessages.h"
#include "ui/selection/prep/SlotAssignView.h"

namespace kestrel::ui {

namespace {
constexpr const char* kView = "character select";

/// A player id as the match flow hands it (64-bit, or an int).
std::optional<int64_t> PlayerOf(const std::any& a) {
  // The pointer form of any_cast matches the exact type only and gives null otherwise, so each
  // width is tried in turn: an int 7 fails the first test and passes the second.
  if (const auto* v = std::any_cast<int64_t>(&a)) return *v;
  if (const auto* v = std::any_cast<int>(&a)) return *v;
  if (const auto* v = std::any_cast<uint32_t>(&a)) return *v;
  return std::nullopt;
}
}  // namespace

void CharacterSelectView::OnBindControls() {
  panel_ = BindChild<CharacterPickPanel>(gameObject()->transform(), kPanelPath);
  panel_->Bind();
}

void CharacterSelectView::OnDestroying() { Subscribe(false); }

void CharacterSelectView::Subscribe(bool on) {
  if (!source_) return;
  using Self = CharacterSelectView;
  // Removal uses newly bound callbacks, so it depends on two bindings of the same method and
  // object comparing equal.
  const auto set = Callback<>::Bind<&Self::OnLockSet>(*this);
  const auto cleared = Callback<>::Bind<&Self::OnLockCleared>(*this);
  const auto updated = Callback<>::Bind<&Self::OnModelUpdated>(*this);
  IMatchSelectionData& s = *source_;
  s.LocalLockSet = on ? s.LocalLockSet + set : s.LocalLockSet - set;
  s.LocalLockCleared = on ? s.LocalLockCleared + cleared : s.LocalLockCleared - cleared;
  s.ModelUpdated = on ? s.ModelUpdated + updated : s.ModelUpdated - updated;
}

void CharacterSelectView::OnLockSet() {
  // shown_ stays as it is: it follows messages 100 and 101, not the panel's visibility.
  if (panel_) panel_->Show(false);
}

void CharacterSelectView::OnModelUpdated() {
  if (panel_ && panel_->gameObject()->activeInHierarchy()) panel_->Show(false);
}

void CharacterSelectView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  const int* command = args.empty() ? nullptr : std::any_cast<int>(&args[0]);
  if (!command) {
    Log::Warning(std::string(kView) + ": a message without its command");
    return;
  }
  switch (*command) {
    case 100: Open(args); break;
    case 101:
      shown_ = false;
      PlayViewState(gameObject(), kCloseState);
      if (panel_) panel_->PlayClose();
      break;
    case 0: {
      if (!source_) return;
      const std::optional<int64_t> player = args.size() > 1 ? PlayerOf(args[1]) : std::nullopt;
      if (!player) {
        Log::Warning(std::string(kView) + ": refresh without a player id");
        return;
      }
      const int64_t own = net::ConnectionHolder::GetInstance().GetSessionInfo()
                              ? net::ConnectionHolder::GetInstance().GetSessionInfo()->GetPlayerId()
                              : -1;
      if (*player == own) {
        panel_->Refresh(source_->GetOwnPlayerId(), source_->GetLocalCharacterId());
      } else {
        // Another member's choice affects just the slot marks, so -1 fills the character argument.
        panel_->Refresh(static_cast<int32_t>(*player), -1);
      }
      break;
    }
    default: break;
  }
}

void CharacterSelectView::Open(const ViewArgs& args) {
  if (!source_) {
    auto source = args.size() > 2 ? ExactPayload<IMatchSelectionData>(args, 1) : nullptr;
    auto icons = source ? ExactPayload<CharacterIconSource>(args, 2) : nullptr;
    // Both payloads stay in locals until they are known to be present, so a failed open leaves
    // source_ null and the next open can still do the setup.
    if (!source || !icons) {
      Log::Warning(std::string(kView) + ": an open without the match data and icons");
      return;
    }
    source_ = std::move(source);
    icons_ = std::move(icons);
    panel_->Init(source_, icons_);
    // Must follow the assignment of source_, and runs in this branch alone so that each handler is
    // added once.
    Subscribe(true);
  } else {
    panel_->Show(true);
  }
  if (args.size() > 3) state_ = ExactPayload<MatchPrepState>(args, 3);
  shown_ = true;
  panel_->PlayOpen();
  auto maps = config::ConfigTables::GetConfigTable54();
  // A missing row is only logged; the opening goes on.
  if (!(maps && maps->GetRow(source_->GetModeRowId()))) {
    Log::Error(std::string(kView) + ": no map row " + std::to_string(source_->GetModeRowId()));
  }
  SelectionHooks::SetMusicState(kMusicState);
  PlayViewState(gameObject(), kOpenState);
}

}  // namespace kestrel::ui
