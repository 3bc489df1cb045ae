#pragma once
// The player items of the battle loading list: the percent as text until a
// player is done, then a done mark; or the player's icon, a flag marker and
// the done mark only. Plain objects over an item prefab instance, bound to a
// player entry and refreshed by their owner; every show and hide is by scale.

#include <memory>
#include <string>
#include <vector>

#include "engine/Transform.h"
#include "engine/ui/Graphic.h"

namespace kestrel::ui {

class ConfigIcon;

/// The player a loading item shows; the id is its key in the load progress table.
struct LoadPlayerEntry {
  int id = 0;
  std::string name;
  int iconId = 0;
  int value = 0;
  bool flag = false;
  std::vector<int> list;
};

class LoadProgressItem {
 public:
  static constexpr const char* kDonePath = "Done";
  static constexpr const char* kSecondPath = "Second";
  static constexpr const char* kTextPath = "Percent";

  /// The whole percent of the player's progress (0 without a value).
  static int PercentOf(int id);

  LoadProgressItem& Init(const engine::Ref<engine::Transform>& root);
  void SetEntry(std::shared_ptr<const LoadPlayerEntry> entry);
  void UpdatePercent(int id);
  void Refresh();
  void SetShown(bool shown);

  int lastPercent() const { return lastPercent_; }
  const engine::Ref<engine::Text>& text() const { return text_; }
  const engine::Ref<engine::Transform>& doneMark() const { return done_; }

 private:
  std::shared_ptr<const LoadPlayerEntry> entry_;
  int lastPercent_ = -1;
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Transform> second_;
  engine::Ref<engine::Transform> done_;
  engine::Ref<engine::Text> text_;
  bool shown_ = true;
};

class LoadProgressIconItem {
 public:
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kDonePath = "Done";
  static constexpr const char* kFlagPath = "Flag";

  LoadProgressIconItem& Init(const engine::Ref<engine::Transform>& root);
  void SetEntry(std::shared_ptr<const LoadPlayerEntry> entry);
  void Refresh();
  void SetShown(bool shown);

  const engine::Ref<ConfigIcon>& icon() const { return icon_; }

 private:
  std::shared_ptr<const LoadPlayerEntry> entry_;
  engine::Ref<ConfigIcon> icon_;
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Transform> flag_;
  engine::Ref<engine::Transform> done_;
  bool shown_ = true;
};

}  // namespace kestrel::ui
