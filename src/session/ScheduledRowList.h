#pragma once
// The rows of ConfigTable07 whose time window holds the current server time,
// sorted for display (by order, then id). Built once per subscription, at the
// second keep-alive answer (tag 101), when the server time is known; the
// scripts read the list and may build it again. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::config {
class ConfigRow07;
}

namespace kestrel::session {

struct ScheduledRow {
  int32_t id = 0;
  int32_t order = 0;
  /// Milliseconds since 1970-01-01 00:00:00 of the window's texts (no zone conversion).
  int64_t start = 0;
  int64_t end = 0;
};

class ScheduledRowList final : public Singleton<ScheduledRowList>, public net::LobbyHandlerSet {
 public:
  static constexpr int kKeepAliveTag = 101;

  /// The trigger reset, then the keep-alive listener.
  void Subscribe();
  void Unsubscribe() { RemoveLobbyHandlers(); }
  /// The list is built again at the second keep-alive answer from now.
  void ResetTrigger();
  /// The rows whose window strictly holds the server time. A window text the
  /// date parser rejects raises engine::FormatError; the rows listed before it stay.
  void Build();
  /// The row's id, order and window; none for no row. Raises engine::FormatError for a bad window text.
  static std::optional<ScheduledRow> MakeRow(const config::ConfigRow07* row);

  const std::vector<ScheduledRow>& Rows() const { return rows_; }
  bool Fired() const { return fired_; }
  int Countdown() const { return countdown_; }

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<ScheduledRowList>;
  ScheduledRowList() : LobbyHandlerSet({kKeepAliveTag}) {}

  bool fired_ = false;
  int countdown_ = 1;
  std::vector<ScheduledRow> rows_;
};

}  // namespace kestrel::session
