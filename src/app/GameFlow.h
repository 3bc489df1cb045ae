#pragma once
// Module 400: the lobby-side game flow. So far it keeps the connection-drop
// count and whether one of its connection dialogs is up; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::app {

class GameFlow final : public Singleton<GameFlow>, public ModuleBase {
 public:
  static constexpr int kModuleId = 400;

  engine::EnumeratorPtr Init() override;

  /// Drops counted by the connection machine; 7 or more is logged as a lost connection.
  void SetReconnectCount(int count);
  int GetReconnectCount() const { return reconnectCount_; }
  bool IsDialogShown() const { return dialogShown_; }
  void SetDialogShown(bool shown) { dialogShown_ = shown; }
  /// Clears the shown flag of the connection dialogs.
  void HideFixedView() { dialogShown_ = false; }

 private:
  friend class Singleton<GameFlow>;
  GameFlow() = default;
  int reconnectCount_ = 0;
  bool dialogShown_ = false;
};

}  // namespace kestrel::app
