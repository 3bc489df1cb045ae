/*
 * Packs lobby requests and answers, and sorts incoming packets into requests and responses by
 * their header alone. A request sent with a session records its tag's response factory in the
 * owning LobbyRpc, in a map shared by the builders attached to it. Dispatch accepts a response
 * only when its session is in that map. Entries are not removed, so a session number serves one
 * request per LobbyRpc.
 */
#include "net/lobby/LobbyRpc.h"

#include <stdexcept>
#include <string>
#include <typeindex>

#include "net/lobby/lobby.gen.h"

namespace kestrel::net {

namespace {

// Compares the exact dynamic type, so a class derived from the bound one fails too. A binding
// without a factory, absent or only named, rejects every message.
void CheckType(TaggedMessage& m, const LobbyMessageBinding& binding, int tag, const char* kind) {
  if (binding.factory && std::type_index(typeid(m)) == binding.factory->Type()) return;
  TaggedFormat::Fail(std::string("lobby ") + kind + " of type " + LobbyMessageFactory::NameOf(m) + " for tag " + std::to_string(tag) +
                     ", whose " + kind + " type is " + (binding.present ? binding.typeName : std::string("none")));
}

std::vector<uint8_t> PackStream(ZeroPacker& packer, TaggedStream& stream, int size) {
  return packer.Pack(std::span<const uint8_t>(stream.Buffer(), static_cast<size_t>(size)), size);
}

}  // namespace

LobbyRpcRequest::LobbyRpcRequest(LobbyRpc& owner, const LobbyProtocolTable& table)
    : header_(std::make_unique<LobbyPackageHeader>()), table_(table), owner_(owner) {}

LobbyRpcRequest::~LobbyRpcRequest() = default;

// Tag, type and session are checked before anything is recorded, so a rejected call leaves the
// session free. A null request skips the type check and gives a packet of the header alone.
std::vector<uint8_t> LobbyRpcRequest::Invoke(int tag, TaggedMessage* request, std::optional<int64_t> session) {
  const LobbyProtocolEntry& entry = table_.GetEntry(tag);
  if (request) CheckType(*request, entry.request, tag, "request");
  if (session && owner_.sessions_.count(*session)) {
    throw std::invalid_argument("lobby session " + std::to_string(*session) + " is already in use");
  }
  header_->Clear();
  header_->SetField0(tag);
  if (session) {
    // The factory may be null when the tag has no usable response type. The key still marks the
    // session as sent, which is why Dispatch tests for the key and not for a factory.
    owner_.sessions_.emplace(*session, entry.response.factory);
    header_->SetField1(*session);
  }
  stream_.Reset();
  int size = header_->Encode(stream_);
  if (request) size += request->Encode(stream_);
  return PackStream(packer_, stream_, size);
}

// Keeps a pointer into the incoming set's table, so that set must outlive this object.
LobbyRpc::LobbyRpc(const LobbyProtocolBase* incoming)
    : incoming_(incoming ? &incoming->Table() : nullptr), header_(std::make_unique<LobbyPackageHeader>()) {}

LobbyRpc::~LobbyRpc() = default;

LobbyRpcRequest& LobbyRpc::Attach(const LobbyProtocolBase& outgoing) {
  // Held by pointer so that the returned reference stays valid when a later Attach grows the
  // vector.
  requests_.push_back(std::make_unique<LobbyRpcRequest>(*this, outgoing.Table()));
  return *requests_.back();
}

LobbyRpcInfo LobbyRpc::Dispatch(std::span<const uint8_t> bytes, int k) {
  if (k < 0 || static_cast<size_t>(k) > bytes.size()) {
    throw std::out_of_range("lobby dispatch ignores " + std::to_string(k) + " of " + std::to_string(bytes.size()) +
                            " bytes");
  }
  // With 12 bytes and k 2, the first 10 are unpacked.
  std::vector<uint8_t> unpacked = packer_.Unpack(bytes.first(bytes.size() - static_cast<size_t>(k)),
                                                 static_cast<int>(bytes.size()) - k);
  header_->DecodeFrom(unpacked, static_cast<int>(unpacked.size()), 0);
  LobbyRpcInfo info;
  // Field 0, the tag, marks a request; an answer leaves it out and is known by its session alone.
  if (header_->HasField0()) {
    const int tag = static_cast<int>(header_->GetField0());
    info.kind = LobbyRpcInfo::Request;
    info.tag = tag;
    if (header_->HasField1()) {
      const int64_t session = header_->GetField1();
      // The responder captures this object, so it must not be called after the LobbyRpc is gone.
      info.responder = [this, tag, session](TaggedMessage& response) { return Answer(tag, session, response); };
    }
    return info;
  }
  if (!header_->HasField1()) TaggedFormat::Fail("lobby response without a session");
  const int64_t session = header_->GetField1();
  if (!sessions_.count(session)) TaggedFormat::Fail("lobby response to session " + std::to_string(session) + ", which was never sent");
  info.kind = LobbyRpcInfo::Response;
  info.session = session;
  return info;
}

const LobbyMessageFactory* LobbyRpc::SessionFactory(int64_t session) const {
  auto it = sessions_.find(session);
  return it == sessions_.end() ? nullptr : it->second;
}

std::vector<uint8_t> LobbyRpc::Answer(int tag, int64_t session, TaggedMessage& response) {
  // Raised when the responder is called, not by Dispatch, which also leaves the tag unchecked; a
  // tag missing from the incoming table raises std::out_of_range here.
  if (!incoming_) throw std::logic_error("a lobby request facility without an incoming protocol set cannot answer");
  CheckType(response, incoming_->GetEntry(tag).response, tag, "response");
  stream_.Reset();
  header_->Clear();
  header_->SetField1(session);  // an answer carries no type field
  int size = header_->Encode(stream_);
  size += response.Encode(stream_);
  return PackStream(packer_, stream_, size);
}

}  // namespace kestrel::net
