// Region lists (1083 answers, 1084 pushes) decoded from arbitrary bytes into
// the region model, and each region's address into the latency probe's
// parse. The first byte picks the message. Nothing may crash; a list the
// model took holds each id once and its selection is listed.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <vector>

#include "engine/Debug.h"
#include "net/lobby/lobby.gen.h"
#include "session/LatencyProbe.h"
#include "session/ServerDataManagers.h"

namespace {

using namespace kestrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  engine::Debug::SetLogEnabled(false);
  std::vector<uint8_t> bytes(data + 1, data + size);
  std::vector<std::shared_ptr<net::LobbyRecord106>> list;
  try {
    if (data[0] & 1) {
      net::Lobby1084Request push;
      push.DecodeFrom(bytes);
      list = push.GetField0();
    } else {
      net::Lobby1083Response answer;
      answer.DecodeFrom(bytes);
      list = answer.GetField1();
    }
  } catch (const net::TaggedFormatError&) {
    return 0;
  }
  session::ServerDataManagerB& regions = session::ServerDataManagerB::GetInstance();
  regions.Reset();
  regions.SetRaw(true, static_cast<int>(data[0] >> 1));
  std::set<int> ids;
  bool unique = true;
  for (const auto& record : list) {
    if (record) unique = ids.insert(static_cast<int>(record->GetField0())).second && unique;
  }
  try {
    session::RegionListHandler::GetInstance().BuildRegions(list);
  } catch (const std::invalid_argument&) {
    Check(!unique);
    return 0;
  }
  if (ids.empty()) return 0;
  Check(unique);
  Check(regions.GetCount() == static_cast<int>(ids.size()));
  Check(regions.GetRegion(regions.GetStoredInt()) != nullptr);
  int step = 1;
  for (int id : regions.GetIds()) regions.SetValue(id, step++ * 7 % 50 - 10);
  Check(regions.GetRegion(regions.GetStoredInt()) != nullptr);
  // Each region's address as the latency probe reads it: a taken address
  // gives back a non-empty host before its first ':' and a port in range.
  for (const auto& record : list) {
    if (!record) continue;
    const std::string& address = record->GetField1();
    std::string host;
    int port = 0;
    if (!session::LatencyProbe::ParseAddress(address, host, port)) continue;
    Check(!host.empty() && host.find(':') == std::string::npos && port >= 1 && port <= 65535);
    Check(address.compare(0, host.size() + 1, host + ":") == 0);
  }
  return 0;
}
