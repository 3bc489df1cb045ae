/*
 * Fills the protocol table from four compile-time tag lists and offers the same lists to callers.
 * The list a tag stands in decides whether it gets a request type, a response type, both or
 * neither. Templates turn each tag into its own marker type and derive the message names from the
 * number. LobbyProtocolNames builds its name lookup from the lists alone, without touching the
 * registry instance.
 */
#include "net/lobby/LobbyProtocolRegistry.h"

#include <string>
#include <utility>

namespace kestrel::net {

namespace {

// The registered protocols by kind, in the protocol definition's order.
constexpr int kRequestAndResponse[] = {
    8, 9, 10, 102, 103, 104, 105, 106, 107, 108, 109, 111, 112, 114, 115, 116, 118, 119, 120, 121, 130, 131,
    132, 140, 143, 144, 145, 147, 148, 149, 151, 152, 156, 158, 301, 304, 401, 402, 403, 404, 409, 410, 417,
    418, 419, 420, 502, 510, 511, 1001, 1013, 1050, 1051, 1056, 1061, 1073, 1083, 1091, 1110, 1112, 1113,
};
// A tag belongs in one list only, because the table refuses a marker that is registered twice.
constexpr int kRequestOnly[] = {
    11, 12, 14, 113, 117, 141, 142, 146, 150, 153, 154, 155, 157, 302, 303, 305, 405, 406, 407, 408, 411, 412,
    413, 414, 415, 416, 421, 503, 504, 505, 506, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011,
    1012, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029,
    1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040, 1041, 1042, 1043, 1044, 1052, 1053,
    1054, 1055, 1057, 1058, 1059, 1060, 1070, 1071, 1072, 1080, 1081, 1082, 1084, 1090, 1092, 1093, 1094,
    1095, 1096, 1097, 1100, 1101, 1102, 1111, 1114, 1120, 1121, 1122, 1123, 1124, 1125,
};
// 101 is the connection manager's KeepAliveTag: its answer has a body type, while no request type
// is registered for it.
constexpr int kResponseOnly[] = {
    13, 101, 110,
};
// Gets a marker and a table entry, but no message type in either direction.
constexpr int kMarkerOnly[] = {
    7,
};

// Tag is a template parameter because the marker is a type: tag 8 registers LobbyProtocol<8>, then
// the names Lobby8Request and Lobby8Response.
template <int Tag>
void RegisterOne(LobbyProtocolTable& table, bool request, bool response) {
  table.SetProtocol<LobbyProtocol<Tag>>(Tag);
  if (request) table.SetRequest(Tag, "Lobby" + std::to_string(Tag) + "Request");
  if (response) table.SetResponse(Tag, "Lobby" + std::to_string(Tag) + "Response");
}

// Tags[I] becomes a template argument, so the lists must stay constexpr. The comma fold runs left
// to right, which keeps registration in list order.
template <const auto& Tags, size_t... I>
void RegisterAll(LobbyProtocolTable& table, bool request, bool response, std::index_sequence<I...>) {
  (RegisterOne<Tags[I]>(table, request, response), ...);
}

template <const auto& Tags>
void RegisterAll(LobbyProtocolTable& table, bool request, bool response) {
  RegisterAll<Tags>(table, request, response, std::make_index_sequence<std::size(Tags)>());
}

// These tags are registered but get no name, so GetTag("Lobby13") gives 0 although tag 13 is in
// the table. All tags from 401 to 421 are affected.
bool Unnamed(int tag) { return tag == 13 || tag == 14 || tag == 502 || tag == 503 || (tag >= 401 && tag <= 421); }

}  // namespace

LobbyProtocolRegistry& LobbyProtocolRegistry::Instance() {
  // Never destroyed: the table is read until the process ends.
  static auto* instance = new LobbyProtocolRegistry();
  return *instance;
}

LobbyProtocolRegistry::LobbyProtocolRegistry() {
  LobbyProtocolTable& t = Table();
  RegisterAll<kRequestAndResponse>(t, true, true);
  RegisterAll<kRequestOnly>(t, true, false);
  RegisterAll<kResponseOnly>(t, false, true);
  RegisterAll<kMarkerOnly>(t, false, false);
}

std::span<const int> LobbyProtocolRegistry::RequestAndResponseTags() { return kRequestAndResponse; }
std::span<const int> LobbyProtocolRegistry::RequestOnlyTags() { return kRequestOnly; }
std::span<const int> LobbyProtocolRegistry::ResponseOnlyTags() { return kResponseOnly; }
std::span<const int> LobbyProtocolRegistry::MarkerOnlyTags() { return kMarkerOnly; }

LobbyProtocolNames::LobbyProtocolNames() {
  for (auto group : {LobbyProtocolRegistry::RequestAndResponseTags(), LobbyProtocolRegistry::RequestOnlyTags(),
                     LobbyProtocolRegistry::ResponseOnlyTags(), LobbyProtocolRegistry::MarkerOnlyTags()}) {
    for (int tag : group) {
      if (!Unnamed(tag)) tags_.emplace("Lobby" + std::to_string(tag), static_cast<uint16_t>(tag));
    }
  }
}

// 0 is free to mean unknown because the smallest listed tag is 7.
uint16_t LobbyProtocolNames::GetTag(const std::string& name) const {
  auto it = tags_.find(name);
  return it == tags_.end() ? 0 : it->second;
}

}  // namespace kestrel::net
