#include "session/ScheduledRowList.h"

#include <algorithm>
#include <exception>
#include <string>

#include "config/ConfigTables.h"
#include "config/tables/equipment_tables.gen.h"
#include "core/Log.h"
#include "core/TimeText.h"
#include "engine/DateTime.h"
#include "net/lobby/lobby.gen.h"
#include "session/ServerTime.h"

namespace kestrel::session {

void ScheduledRowList::Subscribe() {
  ResetTrigger();
  AddLobbyHandlers();
}

void ScheduledRowList::ResetTrigger() {
  fired_ = false;
  countdown_ = 1;
}

void ScheduledRowList::OnLobbyMessage(int, net::TaggedMessage& message) {
  if (!dynamic_cast<net::Lobby101Response*>(&message) || fired_) return;
  const int c = countdown_;
  countdown_ = c - 1;
  if (c - 1 >= 0) return;
  fired_ = true;
  try {
    Build();
  } catch (const std::exception& e) {
    Log::Error(std::string("Scheduled rows: the list stops at a bad row: ") + e.what());
  }
}

std::optional<ScheduledRow> ScheduledRowList::MakeRow(const config::ConfigRow07* row) {
  if (!row) return std::nullopt;
  ScheduledRow made;
  made.id = row->GetColumn0();
  made.order = row->GetColumn7();
  made.start = TimeText::EpochMillis(engine::DateTime::Parse(row->GetColumn8()));
  made.end = TimeText::EpochMillis(engine::DateTime::Parse(row->GetColumn9()));
  return made;
}

void ScheduledRowList::Build() {
  rows_.clear();
  const int64_t now = TimeText::EpochMillis(ServerTime::GetInstance().ToLocalDateTime());
  auto sort = [this] {
    std::sort(rows_.begin(), rows_.end(), [](const ScheduledRow& a, const ScheduledRow& b) {
      return a.order != b.order ? a.order < b.order : a.id < b.id;
    });
  };
  auto table = config::ConfigTables::GetConfigTable07();
  if (!table) return;
  try {
    for (const config::ConfigRow07& row : table->Rows()) {
      std::optional<ScheduledRow> made = MakeRow(&row);
      if (made && made->start < now && now < made->end) rows_.push_back(*made);
    }
  } catch (...) {
    sort();
    throw;
  }
  sort();
}

}  // namespace kestrel::session
