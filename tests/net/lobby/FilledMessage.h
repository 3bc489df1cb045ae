#pragma once
// Messages of any generated lobby type with every field present, built from
// the type table: values differ by tag and depth and use every wire form
// (inline, 4 and 8 bytes), lists hold two elements.
#include <memory>
#include <string>
#include <vector>

#include "net/lobby/lobby.gen.h"

namespace kestrel::testing {

inline std::vector<uint8_t> FilledBody(const net::LobbyTypeInfo& info, int depth = 0);
inline void WriteFilledField(net::TaggedWriter& w, const net::LobbyFieldInfo& f, int depth);

inline std::unique_ptr<net::TaggedMessage> FilledMessage(const net::LobbyTypeInfo& info, int depth = 0) {
  std::vector<uint8_t> body = FilledBody(info, depth);
  auto message = info.create();
  message->DecodeFrom(body);
  message->Release();  // the body goes out of scope
  return message;
}

/// Writes one field of the type with its filled value.
inline void WriteFilledField(net::TaggedWriter& w, const net::LobbyFieldInfo& f, int depth) {
  const int64_t v = 1000 * f.tag + 7 + depth;
  switch (f.kind) {
    case net::LobbyFieldKind::Int64: w.WriteInteger(f.tag % 3 == 0 ? v : f.tag % 3 == 1 ? -v : v * v * v, f.tag); break;
    case net::LobbyFieldKind::Bool: w.WriteBoolean(f.tag % 2 == 0, f.tag); break;
    case net::LobbyFieldKind::String: w.WriteString("t" + std::to_string(v), f.tag); break;
    case net::LobbyFieldKind::Bytes: {
      const std::vector<uint8_t> bytes{1, 0, static_cast<uint8_t>(v)};
      w.WriteBytes(&bytes, f.tag);
      break;
    }
    case net::LobbyFieldKind::Int64List: w.WriteIntegerList({v, -1, int64_t{1} << 40}, f.tag); break;
    case net::LobbyFieldKind::StringList: w.WriteStringList({"s" + std::to_string(v), ""}, f.tag); break;
    case net::LobbyFieldKind::Message: {
      auto nested = FilledMessage(*net::FindLobbyType(f.element), depth + 1);
      w.WriteMessage(nested.get(), f.tag);
      break;
    }
    case net::LobbyFieldKind::MessageList: {
      std::vector<std::shared_ptr<net::TaggedMessage>> list;
      for (int i = 0; i < 2; ++i) list.push_back(FilledMessage(*net::FindLobbyType(f.element), depth + 1 + i));
      w.WriteMessageList(list, f.tag);
      break;
    }
  }
}

inline std::vector<uint8_t> FilledBody(const net::LobbyTypeInfo& info, int depth) {
  net::TaggedStream stream;
  net::TaggedWriter w(info.fieldCount);
  w.Open(stream);
  for (const net::LobbyFieldInfo& f : info.fields) WriteFilledField(w, f, depth);
  const int size = w.Close();
  return std::vector<uint8_t>(stream.Buffer(), stream.Buffer() + size);
}

}  // namespace kestrel::testing
