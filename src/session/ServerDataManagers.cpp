#include "session/ServerDataManagers.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/Log.h"

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/PlayerPrefs.h"
#include "core/ResultCodeHint.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/lobby.gen.h"
#include "net/lobby/ConnectionHolder.h"
#include "session/AppHooks.h"
#include "session/LatencyProbe.h"
#include "session/FlowNames.h"
#include "session/LoadoutManager.h"
#include "session/PlayerData.h"
#include "session/RewardTrackManager.h"
#include "session/TimedPromptQueue.h"
#include "session/SessionHolders.h"

namespace kestrel::session {

namespace {
constexpr int kRegionSelected = 76;
constexpr int kRegionListReplaced = 77;
}  // namespace

const SessionRecordCache::Record* SessionRecordCache::Lookup(int64_t id) const {
  auto it = records_.find(id);
  return it == records_.end() ? nullptr : &it->second;
}

void PlayerInfoCache::Set(int64_t id, const std::string& name, int64_t valueB, int64_t valueC,
                          const std::string& textC, const std::string& textD, int64_t valueD) {
  if (id == 0 || (valueC == 0 && textC.empty())) {
    Log::Notice("PlayerInfoCache: not stored: id " + std::to_string(id) + ", name " + name + ", valueB " +
                std::to_string(valueB) + ", valueC " + std::to_string(valueC) + ", textC " + textC + ", textD " +
                textD + ", valueD " + std::to_string(valueD));
    return;
  }
  PlayerInfoCache& cache = GetInstance();
  if (std::shared_ptr<PlayerInfo> entry = cache.TryGet(id)) {
    entry->name = name;
    entry->valueB = valueB;
    entry->valueC = valueC;
    entry->textC = textC;
    entry->valueD = valueD;
    if (!textD.empty()) entry->textD = textD;
    return;
  }
  auto entry = std::make_shared<PlayerInfo>(id);
  entry->name = name;
  entry->valueB = valueB;
  entry->valueC = valueC;
  entry->textC = textC;
  entry->textD = textD;
  entry->valueD = valueD;
  cache.Add(std::move(entry));
}

void PlayerInfoCache::SetValueC(int64_t id, int64_t valueC, const std::string& textC) {
  if (id == 0 || (valueC == 0 && textC.empty())) {
    Log::Error("PlayerInfoCache: nothing to set: id " + std::to_string(id) + ", valueC " + std::to_string(valueC) +
               ", textC " + textC);
    return;
  }
  std::shared_ptr<PlayerInfo> entry = GetInstance().TryGet(id);
  if (!entry) {
    Log::Error("PlayerInfoCache: no player " + std::to_string(id));
    return;
  }
  entry->valueC = valueC;
  entry->textC = textC;
}

void PlayerInfoCache::SetValueB(int64_t id, int64_t valueB) {
  std::shared_ptr<PlayerInfo> entry = GetInstance().TryGet(id);
  if (!entry) {
    Log::Error("PlayerInfoCache: no player " + std::to_string(id));
    return;
  }
  if (entry->valueB != valueB) entry->valueB = valueB;
}

void PlayerInfoCache::Add(std::shared_ptr<PlayerInfo> entry) {
  if (!entry) return;
  std::shared_ptr<PlayerInfo>& slot = players_[entry->GetPlayerId()];
  if (slot) {
    Log::Error("PlayerInfoCache: player " + std::to_string(entry->GetPlayerId()) + " (" + entry->name +
               ") replaces the entry of " + slot->name);
  }
  slot = std::move(entry);
}

std::shared_ptr<PlayerInfo> PlayerInfoCache::TryGet(int64_t id) const {
  auto it = players_.find(id);
  return it == players_.end() ? nullptr : it->second;
}

void ServerDataManagerB::Fill(const std::vector<RegionEntry>& entries) {
  if (entries.empty()) throw std::invalid_argument("a region list needs at least one region");
  regions_.clear();
  for (const RegionEntry& entry : entries) {
    if (GetRegion(entry.id)) throw std::invalid_argument("the region list names region " + std::to_string(entry.id) + " twice");
    regions_.push_back(entry);
  }
  if (!GetRegion(selected_)) {
    SelectFirst();
    EventMessenger::Broadcast(EventIds::At(kRegionListReplaced));
  }
}

void ServerDataManagerB::SetSelected(int id) {
  if (id == selected_) return;
  selected_ = id;
  selectionChanged_(id);
  EventMessenger::Broadcast(EventIds::At(kRegionSelected));
}

void ServerDataManagerB::SetAutoSelect(bool on) {
  if (on == autoSelect_) return;
  autoSelect_ = on;
  autoSelectChanged_(on);
  if (on) AutoSelect();
}

std::vector<int> ServerDataManagerB::GetIds() const {
  std::vector<int> ids;
  for (const RegionEntry& region : regions_) ids.push_back(region.id);
  return ids;
}

void ServerDataManagerB::ForEachRegion(const std::function<void(const RegionEntry&)>& visit) const {
  // A copy: the visitor may store values (and so reselect) as it goes.
  const std::vector<RegionEntry> regions = regions_;
  for (const RegionEntry& region : regions) visit(region);
}

int ServerDataManagerB::GetValue(int id) const {
  const RegionEntry* region = GetRegion(id);
  return region ? region->value : -1;
}

const RegionEntry* ServerDataManagerB::GetRegion(int id) const {
  for (const RegionEntry& region : regions_) {
    if (region.id == id) return &region;
  }
  return nullptr;
}

void ServerDataManagerB::SetValue(int id, int value) {
  auto it = std::find_if(regions_.begin(), regions_.end(), [id](const RegionEntry& r) { return r.id == id; });
  if (it == regions_.end()) {
    Log::Error("A latency for a region that is not listed: " + std::to_string(id));
    return;
  }
  it->value = value;
  if (autoSelect_) AutoSelect();
}

void ServerDataManagerB::SelectFirst() {
  if (!regions_.empty()) SetSelected(regions_.front().id);
}

void ServerDataManagerB::AutoSelect() {
  int best = 0;
  int bestValue = 0;
  for (const RegionEntry& region : regions_) {
    if (region.value > 0 && (best == 0 || region.value < bestValue)) {
      best = region.id;
      bestValue = region.value;
    }
  }
  if (best != 0 && best != selected_) SetSelected(best);
}

void ServerDataManagerB::Reset() {
  regions_.clear();
  selected_ = 0;
  autoSelect_ = true;
}

namespace {

struct ReportHooks {
  std::function<void(const std::string&, int)> sender;
  std::function<std::string()> base;
};
ReportHooks& Report() {
  static ReportHooks hooks;
  return hooks;
}

// Query values go out percent-encoded: the settings, script and server texts are not ours to trust.
std::string Encoded(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

void RegionListHandler::SetReportSender(std::function<void(const std::string&, int)> sender) {
  Report().sender = std::move(sender);
}
void RegionListHandler::SetReportBase(std::function<std::string()> base) { Report().base = std::move(base); }

std::string RegionListHandler::ReportAddress() {
  const ServerDataManagerB& regions = ServerDataManagerB::GetInstance();
  const RegionEntry* region = regions.GetRegion(regions.GetStoredInt());
  if (!region) return {};
  const std::string base = Report().base ? Report().base() : std::string();
  if (base.empty()) return {};
  return base + "?player=" + Encoded(PlayerData::GetInstance().ScriptText1) +
         "&region=" + Encoded(region->reportText);
}

RegionListHandler::RegionListHandler()
    : LobbyHandlerSet({1083, 1084, 1081, 420}),
      saveSelected_([](int id) { engine::PlayerPrefs::SetInt(kSelectedKey, id); }),
      saveAutoSelect_([](bool on) { engine::PlayerPrefs::SetInt(kAutoSelectKey, on ? 1 : 0); }) {}

void RegionListHandler::AddLobbyHandlers() {
  LobbyHandlerSet::AddLobbyHandlers();
  // Read back without events: nothing changed that needs saving.
  ServerDataManagerB& regions = ServerDataManagerB::GetInstance();
  regions.SetRaw(engine::PlayerPrefs::GetInt(kAutoSelectKey, 1) == 1, engine::PlayerPrefs::GetInt(kSelectedKey, 0));
  regions.RemoveAutoSelectListener(saveAutoSelect_);
  regions.RemoveSelectionListener(saveSelected_);
  regions.AddAutoSelectListener(saveAutoSelect_);
  regions.AddSelectionListener(saveSelected_);
}

void RegionListHandler::RemoveLobbyHandlers() {
  ServerDataManagerB& regions = ServerDataManagerB::GetInstance();
  regions.RemoveAutoSelectListener(saveAutoSelect_);
  regions.RemoveSelectionListener(saveSelected_);
  LobbyHandlerSet::RemoveLobbyHandlers();
  // A probe still measuring holds channels of this session's channel set, which goes with it.
  if (probe_) {
    if (probe_->stop) probe_->stop();
    probe_.reset();
  }
}

void RegionListHandler::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  Keep(tag, message);
  try {
    switch (tag) {
      case 1083: {
        auto* m = dynamic_cast<net::Lobby1083Response*>(&message);
        if (!m) throw std::invalid_argument("expected a Lobby1083Response");
        if (m->GetField0() != 0) {
          ResultCodeHint::Show(static_cast<int>(m->GetField0()));
        } else {
          BuildRegions(m->GetField1());
        }
        break;
      }
      case 1084: {
        auto* m = dynamic_cast<net::Lobby1084Request*>(&message);
        if (!m) throw std::invalid_argument("expected a Lobby1084Request");
        BuildRegions(m->GetField0());
        break;
      }
      case 1081: {
        auto* m = dynamic_cast<net::Lobby1081Request*>(&message);
        if (!m) throw std::invalid_argument("expected a Lobby1081Request");
        LobbyStateHolder::GetInstance().SetStatus(static_cast<int32_t>(m->GetField0()));
        break;
      }
      case 420: {
        auto* m = dynamic_cast<net::Lobby420Response*>(&message);
        if (!m) throw std::invalid_argument("expected a Lobby420Response");
        if (m->GetField0() != 0) ResultCodeHint::Show(static_cast<int>(m->GetField0()));
        break;
      }
      default:
        break;
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("The region list's handler of tag ") + std::to_string(tag) + " failed: " + e.what() + " (" +
               net::LobbyMessageFactory::NameOf(message) + ": " + message.ToString() + ")");
  }
}

void RegionListHandler::BuildRegions(const std::vector<std::shared_ptr<net::LobbyRecord106>>& list) {
  if (list.empty()) return;
  std::vector<RegionEntry> entries;
  for (const auto& record : list) {
    if (!record) continue;
    RegionEntry entry;
    entry.id = static_cast<int>(record->GetField0());
    entry.endpoint = record->GetField1();
    entry.kind = static_cast<int>(record->GetField2());
    entry.reportText = record->GetField3();
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) return;
  ServerDataManagerB::GetInstance().Fill(entries);
  StartProbe();
}

void RegionListHandler::StartProbe() {
  if (probe_ && probe_->stop) probe_->stop();
  probe_.reset();
  ++probeStarts_;
  probe_ = ChannelProbe();
  if (!probe_) return;
  if (probe_->start) probe_->start();
}

// Every listed region measured on a channel of its own of the connection holder's set.
std::optional<RegionListHandler::Probe> RegionListHandler::ChannelProbe() {
  net::IMessageChannelSet* channels = net::ConnectionHolder::GetInstance().GetChannel();
  if (!channels) return std::nullopt;
  auto set = std::make_shared<LatencyProbeSet>(*channels);
  set->SetTargetSource([](LatencyProbeSet& probes) {
    ServerDataManagerB::GetInstance().ForEachRegion(
        [&](const RegionEntry& region) { probes.AddTarget(region.endpoint, region.id); });
  });
  set->SetResultSink([](int id, int milliseconds) { ServerDataManagerB::GetInstance().SetValue(id, milliseconds); });
  set->SetSelectedValueSource([] {
    const ServerDataManagerB& regions = ServerDataManagerB::GetInstance();
    return regions.GetValue(regions.GetStoredInt());
  });
  return Probe{[set] { set->Start(); },
               [set] {
                 set->Update();
                 return set->IsFinished();
               },
               [set] { set->Stop(); }};
}

void RegionListHandler::Tick() {
  if (AppHooks::GetFlowState() == FlowNames::kB) {
    const double now = net::LobbyConnectionManager::Now();
    if (now - lastReport_ > kReportInterval) {
      lastReport_ = now;
      const std::string address = ReportAddress();
      if (!address.empty() && Report().sender) Report().sender(address, kReportTimeoutMs);
    }
  }
  if (!probe_) return;
  const bool finished = !probe_->update || probe_->update();
  if (finished) {
    if (probe_->stop) probe_->stop();
    probe_.reset();
  }
}

void ServerDataReset::AfterSignIn() {
  TimedPromptQueue::GetInstance().Request();
  LoadoutManager::GetInstance().Reset();
  RewardTrackManager::GetInstance().Reset();
}

}  // namespace kestrel::session
