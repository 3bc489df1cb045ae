#pragma once
// Battle modes: the battle layer asks the current mode for the battle
// session and calls its start and end hooks. The base start step announces
// the session's mode row (logged as missing without one); the standard mode
// refreshes the mode's battle view at the start and closes the three result
// views at the end. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrel::battle {

class BattleContext;
class BattleSession;

class BattleMode {
 public:
  virtual ~BattleMode() = default;
  virtual std::unique_ptr<BattleSession> CreateSession(BattleContext* context) = 0;
  /// Announces the mode row of the session (null: the active one); false when it has none.
  virtual bool OnBattleStart(BattleSession* session = nullptr);
  virtual void OnBattleEnd() {}
  virtual int32_t GetQueryA() const { return 0; }
  virtual int32_t GetQueryB() const { return 0; }
};

class StandardBattleMode final : public BattleMode {
 public:
  static constexpr int kModeView = 5;
  static constexpr int kResultViews[3] = {42, 44, 45};
  /// The value the mode view is refreshed with (a battle settings value; 0 unless installed).
  static std::function<int32_t()>& ViewValue();

  std::unique_ptr<BattleSession> CreateSession(BattleContext* context) override;
  bool OnBattleStart(BattleSession* session = nullptr) override;
  void OnBattleEnd() override;
  /// The mode view's refresh (true, the installed value) that the start step and every round start run.
  static void RefreshModeView();
};

/// A shared pair of 64-bit values.
class SharedCounterPair {
 public:
  static int64_t first;
  static int64_t second;
  /// (0, 1).
  static void Reset() {
    first = 0;
    second = 1;
  }
};

}  // namespace kestrel::battle
