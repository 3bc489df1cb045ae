#pragma once
// The running battle: its session and its context, owned here and read by
// battle code wherever it needs the main game's session or context. The main
// game module (world) starts and ends battles through it; layers below world
// read it without naming the main game. Main thread only.

#include <memory>

namespace kestrel::battle {

class BattleSession;
class BattleContext;

class ActiveBattle {
 public:
  static BattleSession* GetSession();
  static BattleContext* GetContext();
  /// Replaces the running session (the previous one is destroyed).
  static void SetSession(std::unique_ptr<BattleSession> session);
  static void SetContext(std::unique_ptr<BattleContext> context);
  /// The session's Now, or 0 without a session.
  static float Now();
  /// Drops session and context (battle end, tests).
  static void Clear();
  /// No session and no context are held.
  static bool IsEmpty();
};

}  // namespace kestrel::battle
