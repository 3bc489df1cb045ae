/*
 * Plays the experience page as a chain of stages kept in stage_, where each step checks the stage
 * it expects before moving on. The first SetShown(true) starts the fill, and Update turns frame
 * time into fractions for Fill. OnFillDone then either waits for the script popup's close callback
 * or goes straight to StartRank, and the chain ends by raising finished_. LoadData has to run
 * before that first showing, because the fill starts from the levels and points it stores.
 */
#include "ui/result/ExperienceSection.h"

#include "ui/panels/widgets/AtlasImage.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>

#include "config/ConfigTables.h"
#include "config/tables/TableRules.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/misc_tables.gen.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "script/LuaEnv.h"
#include "script/LuaHost.h"
#include "session/AppHooks.h"
#include "session/ValueHolders.h"
#include "ui/LanguageManager.h"
#include "ui/result/RankChangeWidget.h"
#include "ui/result/ResultParts.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui {

namespace {

using namespace result;

// Stands for "no such level" and is also the upper bound of the gain, so a clamped gain still fits
// an int. It is held in 64 bits so that differences against it cannot overflow.
constexpr int64_t kNoRow = std::numeric_limits<int32_t>::max();

const config::ConfigRow20* LevelRow(int level) {
  auto levels = config::ConfigTables::GetConfigTable20();
  return levels ? levels->GetRow(level) : nullptr;
}

// Asks the scripts for one numeric field of an item. A script error is logged and read as 0, which
// fails both the kind and the count test in OnFillDone, so the page goes on without a popup.
long ItemNumber(int64_t item, const char* field) {
  try {
    return script::LuaCallbacks::Invoke<long>(script::LuaValue(std::string(ExperienceSection::kItemTable)), item,
                                              script::LuaValue(std::string(field)), 0);
  } catch (const std::exception& e) {
    Log::Error(std::string("experience: the item table's ") + field + " of " + std::to_string(item) + ": " + e.what());
    return 0;
  }
}

const std::shared_ptr<net::Lobby1032Request>& Result() { return session::HeldLobbyMessage::GetInstance().GetMessage(); }

}  // namespace

// self_ is a shared cell holding this object's address. Callbacks keep only a weak reference to
// the cell and check it before calling in.
ExperienceSection::ExperienceSection() : self_(std::make_shared<ExperienceSection*>(this)) {}

// Emptying the cell also covers a callback that holds a locked reference to it at this moment.
ExperienceSection::~ExperienceSection() { *self_ = nullptr; }

// Drops earlier finished listeners even when there is no transform, so listeners have to be added
// after this call.
void ExperienceSection::Bind(const engine::Ref<engine::Transform>& at) {
  finished_ = Callback<>();
  if (!at) return;
  root = at->gameObject();
  if (engine::Ref<engine::Transform> t = at->Find(kLevelUpPath)) {
    levelUpEffect = t->gameObject();
    levelUpEffect->SetActive(false);
  }
  levelLabel = ComponentAt<engine::Text>(at, kLevelPath);
  progressText = ComponentAt<engine::Text>(at, kProgressPath);
  gainText = ComponentAt<engine::Text>(at, kGainPath);
  expBar = ComponentAt<engine::Slider>(at, kBarPath);
  oldExpFill = at->Find(kOldFillPath);
  fillingMark = ComponentAt<engine::Graphic>(at, kFillingPath);
  rewardAmountLabel = ComponentAt<engine::Text>(at, kRewardPath);
  if (engine::Ref<engine::Transform> t = at->Find(kBonusPath)) bonusObject = t->gameObject();
  bonusValueLabel = ComponentAt<engine::Text>(at, kBonusValuePath);
  rankDetailButton = ComponentAt<engine::Button>(at, kRankDetailPath);
  if (rankDetailButton) {
    std::weak_ptr<ExperienceSection*> self = self_;
    rankDetailButton->onClick.AddListener([self] {
      if (auto alive = self.lock(); alive && *alive) (*alive)->OnRankDetailClicked();
    });
  }
  // A fresh binding counts as never shown, so the next showing plays the whole animation.
  shown_ = false;
  showCount_ = 0;
  rankWidget_ = std::make_unique<RankChangeWidget>();
  rankWidget_->Bind(at->Find(kRankPath));
  rankWidget_->AddCompletedListener(Callback<>::Bind<&ExperienceSection::OnRankDone>(*this));
  // Update does nothing in this stage until SetShown starts the fill.
  stage_ = kDone;
}

// Puts experience on one scale across levels so that two positions can be subtracted. If level 3
// starts at 1000 points, level 3 with 200 points becomes 1200.
int64_t ExperienceSection::GetAbsoluteExp(int level, int exp) {
  auto levels = config::ConfigTables::GetConfigTable20();
  return LevelRow(level) ? static_cast<int64_t>(exp) + config::LevelStart(levels.get(), level) : kNoRow;
}

int ExperienceSection::LoadData() {
  util::TeamRegistry* teams = session::AppHooks::TeamRegistry();
  const auto record = teams ? teams->GetExperienceRecord() : nullptr;
  if (!record) return 0;
  startLevel = static_cast<int>(record->GetField0());
  startExp = static_cast<int>(record->GetField1());
  newLevel = static_cast<int>(record->GetField2());
  newExp = static_cast<int>(record->GetField3());
  // With level 3 starting at 1000 and level 4 at 1500, going from level 3 with 200 to level 4 with
  // 100 gives 1600 - 1200 = 400. A negative difference is shown as no gain.
  const int64_t gain = GetAbsoluteExp(newLevel, newExp) - GetAbsoluteExp(startLevel, startExp);
  expGained_ = static_cast<int>(std::clamp<int64_t>(gain, 0, kNoRow));
  rewardAmount = teams->GetRewardAmount();
  const auto& result = Result();
  SetRankData(result ? result->GetField1() : nullptr);
  return 1;
}

// Without a record the widget is hidden and keeps the data it had. StartRank later reads that
// shown state to decide whether a rank move plays.
void ExperienceSection::SetRankData(const std::shared_ptr<const net::LobbyRecord115>& record) {
  if (!rankWidget_) return;
  rankWidget_->SetShown(record != nullptr);
  if (record) rankWidget_->SetData(record);
}

bool ExperienceSection::RankShownByResult() const {
  const auto& result = Result();
  return result && result->GetField1();
}

// Asking for the current state returns early, so selecting the open page again neither restarts
// the fill nor raises finished a second time.
void ExperienceSection::SetShown(bool show) {
  if (show == shown_) return;
  shown_ = show;
  if (rankDetailButton) {
    const auto& result = Result();
    const bool ranked = result && result->GetField0() && result->GetField0()->GetField5() == 2;
    rankDetailButton->gameObject()->SetActive(ranked && script::LuaCallbacks::IsRankDetailAllowed());
  }
  RefreshBonus();
  if (root) root->SetActive(show);
  if (rankWidget_) rankWidget_->SetShown(RankShownByResult());
  if (!show) return;
  if (rewardAmountLabel) rewardAmountLabel->SetText(kGainPrefix + std::to_string(rewardAmount));
  // Only the first showing since Bind animates. If the page is hidden halfway through the fill and
  // shown again, it jumps to the end state and skips both the popup and the rank move.
  if (showCount_ <= 0) {
    stage_ = kFilling;
    // Fill compares against this level, so starting it at startLevel keeps the level-up effect
    // from firing on the first frame.
    shownLevel_ = startLevel;
    if (levelLabel) levelLabel->SetText(std::to_string(startLevel));
    if (rankWidget_) rankWidget_->Show(true);
    elapsed_ = 0;
  } else {
    stage_ = kDone;
    Fill(1);
    // Must follow Fill(1), which switches the effect on when the final level differs from the last
    // one displayed.
    if (levelUpEffect) levelUpEffect->SetActive(false);
    if (rankWidget_) rankWidget_->Show(false);
    // Calls a copy, so a listener may change or clear finished_ while it runs.
    const Callback<> finished = finished_;
    finished();
  }
  ++showCount_;
}

// Routes each frame by stage. In kFillDone nothing advances here, because the popup's close
// callback has to make the next move.
void ExperienceSection::Update() {
  if (!shown_) return;
  RefreshBonus();
  if (stage_ == kRank) {
    if (rankWidget_) rankWidget_->Update();
    return;
  }
  if (stage_ != kFilling) return;
  elapsed_ += engine::Time::deltaTime();
  // At 0.75 of the 1.5 seconds this draws Fill(0.5). The frame that passes the limit draws exactly
  // 1 instead, so the bar cannot overshoot.
  if (elapsed_ <= kFillSeconds) {
    Fill(elapsed_ / kFillSeconds);
    return;
  }
  Fill(1);
  // Has to be set before the call, since OnFillDone returns in any other stage.
  stage_ = kFillDone;
  OnFillDone();
}

// With rows 1 to 50, level 53 comes back as 50. The scan keeps the maximum, so the order of the
// rows doesn't matter. With no row at or below the level the result is the smallest int, and Fill
// leaves its labels alone.
int ExperienceSection::LevelWithRow(int level) {
  if (LevelRow(level)) return level;
  int best = std::numeric_limits<int>::min();
  if (auto levels = config::ConfigTables::GetConfigTable20()) {
    for (const auto& row : levels->Rows()) {
      if (row.GetColumn0() <= level) best = std::max(best, row.GetColumn0());
    }
  }
  // Fill asks on every frame, so the error is logged once per section.
  if (!complainedAboutLevel_) {
    complainedAboutLevel_ = true;
    Log::Error("experience: no level row " + std::to_string(level) +
               (best == std::numeric_limits<int>::min() ? std::string(" nor one below it")
                                                        : "; shown as level " + std::to_string(best)));
  }
  return best;
}

// Draws the state after a fraction of the gain. With 200 points into level 3, a gain of 400, a
// span of 500 and x at 0.5, the text reads 400/500, the bar stands at 0.8 and the old part at 0.4.
void ExperienceSection::Fill(float x) {
  auto levels = config::ConfigTables::GetConfigTable20();
  const double gained = static_cast<double>(expGained_) * x;
  const double current = gained + static_cast<double>(GetAbsoluteExp(startLevel, startExp));
  // Thresholds are whole points: the whole part of the gain decides the level.
  int level = config::ProgressOf(levels.get(), startLevel, startExp + static_cast<int64_t>(gained)).Level;
  double e = 0;
  // The old part is visible only while the bar is still on the starting level. After the first
  // threshold its scale is 0, because all points within the new level were gained in this match.
  if (level == startLevel) {
    e = static_cast<double>(startExp) / static_cast<double>(config::LevelSpan(levels.get(), level + 1));
  }
  // The server's experience decides the level: one beyond the table shows as the highest it has.
  level = LevelWithRow(level);
  if (LevelRow(level)) {
    const double need = config::LevelSpan(levels.get(), level + 1);
    const double within = current - config::LevelStart(levels.get(), level);
    if (progressText) {
      progressText->SetText(std::to_string(static_cast<int64_t>(within)) + kSeparator +
                            std::to_string(static_cast<int64_t>(need)) + Lang::Get(kNextLevelText));
    }
    if (gainText) gainText->SetText(kGainPrefix + std::to_string(static_cast<int64_t>(gained)));
    if (oldExpFill) oldExpFill->SetLocalScale({static_cast<float>(e), 1, 1});
    // A level without a positive span shows an empty bar instead of dividing by zero.
    if (expBar) expBar->SetValue(need > 0 ? static_cast<float>(within / need) : 0.0f);
    if (level != shownLevel_) {
      if (levelLabel) levelLabel->SetText(std::to_string(level));
      if (levelUpEffect) {
        // Switching off first makes the activation happen again when the effect is still on from
        // the previous threshold.
        levelUpEffect->SetActive(false);
        levelUpEffect->SetActive(true);
      }
      shownLevel_ = level;
    }
  }
  if (fillingMark) {
    const bool filling = x < 1;
    // The mark is touched only when its state flips, not on every frame of the fill.
    if (fillingMark->enabled() != filling) {
      fillingMark->SetEnabled(filling);
      const float s = filling ? 1.0f : 0.0f;
      fillingMark->transform()->SetLocalScale({s, s, s});
    }
  }
}

// Offers the reward of the level reached, not of those passed on the way: going from 3 to 5 looks
// at level 5's row alone.
void ExperienceSection::OnFillDone() {
  if (stage_ != kFillDone) return;
  const std::optional<int32_t> reward =
      newLevel != startLevel ? config::ScriptRewardId(LevelRow(newLevel)) : std::nullopt;
  if (reward) {
    const int64_t item = *reward;
    const long count = ItemNumber(item, kCountField);
    if (ItemNumber(item, kKindField) == 2 && count > 0) {
      script::LuaValue closed;
      if (script::LuaEnv* env = script::LuaHost::GetInstance().GetEnv()) {
        // The script may keep this function longer than the section lives, so it captures the weak
        // cell and not the object.
        std::weak_ptr<ExperienceSection*> self = self_;
        closed = script::LuaValue(env->NewFunction([self](const script::LuaArgs&) {
          if (auto alive = self.lock(); alive && *alive) (*alive)->OnRewardClosed();
          return script::LuaArgs{};
        }));
      }
      // Without the script entry nothing would ever close the popup: go on to the rank.
      if (!closed.IsNil() &&
          session::AppHooks::SendScriptEvent(kRewardPopup, {script::LuaValue(static_cast<int64_t>(count)), closed,
                                                            script::LuaValue(static_cast<int64_t>(newLevel))})) {
        // The stage stays kFillDone here, and OnRewardClosed is what carries the chain on.
        return;
      }
      Log::Error("experience: the level reward popup could not be shown");
    }
  }
  stage_ = kRank;
  StartRank();
}

// The stage check makes a repeated close do nothing, as well as one arriving after the page was
// shown again and went to kDone.
void ExperienceSection::OnRewardClosed() {
  if (stage_ != kFillDone) return;
  stage_ = kRank;
  StartRank();
}

// With a visible rank widget the stage stays kRank, Update drives the widget, and OnRankDone ends
// the chain. Otherwise the chain ends here at once.
void ExperienceSection::StartRank() {
  if (stage_ != kRank) return;
  Log::Info("experience: level " + std::to_string(startLevel) + " to " + std::to_string(newLevel) + " filled, " +
            std::to_string(expGained_) + " points");
  if (rankWidget_ && rankWidget_->IsShown()) {
    Log::Info("experience: the rank change from " + std::to_string(rankWidget_->oldRank) + " to " +
              std::to_string(rankWidget_->newRank) + " plays (tier step " +
              std::to_string(rankWidget_->GetTierChangeKind()) + ", points step " +
              std::to_string(rankWidget_->GetProgressKind()) + ")");
    rankWidget_->Start();
    return;
  }
  stage_ = kDone;
  const Callback<> finished = finished_;
  finished();
}

void ExperienceSection::OnRankDone() {
  // A completion that arrives outside the rank stage is ignored, so finished is not raised again
  // for a page that has already ended.
  if (stage_ != kRank) return;
  Log::Info("experience: the rank change played");
  stage_ = kDone;
  const Callback<> finished = finished_;
  finished();
}

void ExperienceSection::OnRankDetailClicked() {
  if (!rankWidget_) return;
  script::LuaCallbacks::ShowRankDetail(rankWidget_->newRank, rankWidget_->newStars, [](const script::LuaArgs&) {});
}

// Runs on every frame while shown. The image component is added only if absent, and the sprite
// name is set only when it differs.
void ExperienceSection::RefreshBonus() {
  if (bonusObject) {
    bonusObject->SetActive(!BonusHidden());
    if (engine::Ref<engine::Transform> icon = bonusObject->transform()->Find(kBonusIconName)) {
      engine::Ref<AtlasImage> image = icon->gameObject()->GetComponent<AtlasImage>();
      if (!image) image = icon->gameObject()->AddComponent<AtlasImage>();
      if (image->spriteName() != kBonusSprite) image->SetSpriteName(kBonusSprite);
    }
  }
  if (bonusValueLabel) bonusValueLabel->SetText(BonusConstantText());
}

// Listeners go first, so nothing still running can report to them. The methods test their
// references before use, so a late call finds nothing to draw.
void ExperienceSection::Clear() {
  finished_ = Callback<>();
  root = levelUpEffect = bonusObject = nullptr;
  levelLabel = progressText = gainText = rewardAmountLabel = bonusValueLabel = nullptr;
  expBar = nullptr;
  rankDetailButton = nullptr;
  oldExpFill = nullptr;
  fillingMark = nullptr;
  if (rankWidget_) {
    // The callback is rebuilt from the same method and object to match the one added in Bind, and
    // this has to happen while the widget still exists.
    rankWidget_->RemoveCompletedListener(Callback<>::Bind<&ExperienceSection::OnRankDone>(*this));
    rankWidget_->Clear();
    rankWidget_.reset();
  }
}

}  // namespace kestrel::ui
