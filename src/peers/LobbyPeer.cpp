/*
 * Runs a lobby server on the loopback interface for one client at a time, with one I/O thread
 * doing the socket work once it has started. Bytes read from the client are cut into
 * length-prefixed frames, unpacked, decoded and stored as requests, and then handed to the
 * responder registered for their tag. Scripted scenarios work by registering responders and by
 * pushing messages with session 0, while callers on other threads reach the socket through work
 * posted to the I/O thread. One mutex guards what those callers and the I/O thread share, and a
 * condition variable wakes the waiting methods when a connection or request changes it. Start has
 * to come before anything is sent, and Stop closes the sockets and joins the thread.
 */
#include "peers/LobbyPeer.h"

#include "net/lobby/MessageCopy.h"

#include <algorithm>
#include <asio.hpp>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "core/Log.h"
#include "net/lobby/LobbyProtocolRegistry.h"
#include "net/lobby/MessageCopy.h"
#include "net/lobby/TaggedFormat.h"
#include "net/lobby/TaggedStream.h"
#include "net/lobby/ZeroPacker.h"
#include "net/lobby/lobby.gen.h"
#include "peers/PeerMessageParts.h"

namespace kestrel::peers {

using asio::ip::tcp;
using net::TaggedMessage;

namespace {

// OnFrame answers this tag itself when no responder is registered for it.
constexpr int kKeepAliveTag = 101;
// Where the first teammate moves during the preparation steps: the slot list's "any slot".
constexpr int64_t kMateSlot = 255;

// The twelve device texts of a sign-in report, as one line; each cut short so
// a client's long text cannot flood the log.
std::string DeviceValues(const net::LobbyRecord008& device) {
  // Pointers, so the texts are not copied just to be joined.
  const std::string* texts[] = {&device.GetField0(), &device.GetField1(), &device.GetField2(),  &device.GetField3(),
                                &device.GetField4(), &device.GetField5(), &device.GetField6(),  &device.GetField7(),
                                &device.GetField8(), &device.GetField9(), &device.GetField10(), &device.GetField11()};
  constexpr size_t kLongest = 64;
  std::string line;
  for (const std::string* text : texts) {
    // The slash needs text before it, so leading empty texts leave no mark: "", "b", "c" gives
    // "b/c". An empty text further on still shows, as in "a//c".
    if (!line.empty()) line += '/';
    // The limit counts bytes: a text of 64 stays whole, one of 65 becomes its first 64 and three
    // dots.
    line += text->size() > kLongest ? text->substr(0, kLongest) + "..." : *text;
  }
  return line;
}

// One client connection with its buffers. Pending handlers hold it by shared pointer, so it
// outlives its removal from Impl::session until the last of them has run. Its fields are used on
// the I/O thread alone, which is why they have no lock.
struct Session {
  explicit Session(asio::io_context& io) : socket(io) {}
  tcp::socket socket;
  // Bytes received but not yet cut into whole frames.
  std::vector<uint8_t> inbox;
  // Where a read lands. Read starts the next read after copying this out, so two reads never share
  // it.
  uint8_t chunk[4096];
  // The front buffer is the one being sent and must stay in place until its write completes; later
  // ones wait their turn.
  std::deque<std::vector<uint8_t>> writes;
  // Once set, the socket closes as soon as the queue is empty, and flood frames not yet batched
  // are dropped.
  bool closeAfterWrites = false;
  // False once the connection has ended; Write and FloodMore then do nothing.
  bool open = true;
  std::vector<uint8_t> floodUnit;  // one frame, repeated while floodLeft lasts
  size_t floodLeft = 0;
};

}  // namespace

// The peer's state and its I/O loop. The context is declared first because the work guard, the
// acceptor and each session's socket are built on it and must be destroyed before it.
struct LobbyPeer::Impl {
  asio::io_context io;
  // Keeps io.run() from returning while no operation is pending; Stop releases it.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  tcp::acceptor acceptor{io};
  std::thread thread;

  mutable std::mutex mutex;  // guards the fields below
  // Notified when a connection arrives or ends and when a request is stored. A frame that cannot
  // be decoded does not wake the waiters.
  std::condition_variable changed;
  // The current client, or null when there is none.
  std::shared_ptr<Session> session;
  std::map<int, Responder> responders;
  std::vector<Request> requests;
  bool answerKeepAlive = true;
  // Requests are still decoded and stored while this is set, but no responder runs and no
  // keep-alive is answered.
  bool silent = false;
  int accepts = 0;
  int closeOnArrival = 0;  // new connections still to close as they arrive
  int closedOnArrival = 0;
  int decodeErrors = 0;
  int port = 0;
  // Frames handed to the write queue, counted before the socket has taken them.
  size_t floodSent = 0;

  // Waits for one connection and arms itself again from the handler, so a single accept is pending
  // at a time. The session is made beforehand because the accept needs a socket to fill.
  void Accept() {
    auto s = std::make_shared<Session>(io);
    acceptor.async_accept(s->socket, [this, s](const asio::error_code& ec) {
      if (ec) return;  // the acceptor was closed
      asio::error_code ignored;
      // Sends small frames at once instead of holding them back to be joined with later ones.
      s->socket.set_option(tcp::no_delay(true), ignored);
      bool close = false;
      {
        std::lock_guard lock(mutex);
        // A new connection replaces the current one. The old session's pending read then ends with
        // an error and runs its own clean-up.
        if (session) session->socket.close(ignored);
        ++accepts;
        if (closeOnArrival > 0) {
          --closeOnArrival;
          ++closedOnArrival;
          close = true;
          // The earlier client's socket was closed above, so no current client is left either.
          session.reset();
        } else {
          session = s;
        }
      }
      changed.notify_all();
      if (close) {
        // Closed before a byte is read: the client cannot sign in on it, however quick it is.
        s->socket.shutdown(tcp::socket::shutdown_both, ignored);
        s->socket.close(ignored);
        s->open = false;
      } else {
        Read(s);
      }
      Accept();
    });
  }

  // Keeps one read outstanding for the life of the connection. The handler's copy of the pointer
  // keeps the chunk alive while the read is in flight.
  void Read(const std::shared_ptr<Session>& s) {
    s->socket.async_read_some(asio::buffer(s->chunk), [this, s](const asio::error_code& ec, size_t n) {
      if (ec) {
        {
          std::lock_guard lock(mutex);
          s->open = false;
          // The comparison matters when a newer connection has already taken over: the old one's
          // failed read must not clear it.
          if (session == s) session.reset();
        }
        changed.notify_all();
        return;
      }
      s->inbox.insert(s->inbox.end(), s->chunk, s->chunk + n);
      CutFrames(s);
      Read(s);
    });
  }

  // Takes every whole frame off the inbox: two length bytes, high byte first, then that many
  // packed bytes. With 00 03 AA BB CC 00 waiting, five bytes go to OnFrame as one frame of three,
  // and the last 00 stays as the start of the next length.
  void CutFrames(const std::shared_ptr<Session>& s) {
    size_t pos = 0;
    while (s->inbox.size() - pos >= 2) {
      // High byte first: 01 2C gives 300. Two bytes limit a frame to 65535 packed bytes.
      const size_t length = static_cast<size_t>(s->inbox[pos] << 8 | s->inbox[pos + 1]);
      // The rest of this frame has not arrived; it stays in the inbox until a later read completes
      // it.
      if (s->inbox.size() - pos < 2 + length) break;
      std::vector<uint8_t> packed(s->inbox.begin() + static_cast<ptrdiff_t>(pos + 2),
                                  s->inbox.begin() + static_cast<ptrdiff_t>(pos + 2 + length));
      // Moved on before the frame is handled, so a frame that fails to decode is skipped and the
      // next one still starts at the right byte.
      pos += 2 + length;
      OnFrame(s, packed);
    }
    // One erase after the loop, rather than shifting the remaining bytes for each frame.
    s->inbox.erase(s->inbox.begin(), s->inbox.begin() + static_cast<ptrdiff_t>(pos));
  }

  // Decodes one frame, stores it as a request, then answers it through its responder or the
  // built-in keep-alive reply. It runs on the I/O thread, and so does the responder it calls: one
  // that blocks holds up reading and writing too.
  void OnFrame(const std::shared_ptr<Session>& s, std::vector<uint8_t>& packed) {
    Request request;
    // The packed size, without the two length bytes.
    request.frameLength = static_cast<int>(packed.size());
    try {
      net::ZeroPacker packer;
      std::vector<uint8_t> bytes = packer.Unpack(packed);
      net::LobbyRecord248 header;
      // The header's end is where the message body begins.
      const int offset = header.DecodeFrom(bytes, static_cast<int>(bytes.size()), 0);
      request.tag = static_cast<int>(header.GetField0());
      // Zero stands for a request that expects no answer.
      request.session = header.HasField1() ? header.GetField1() : 0;
      const auto& table = net::LobbyProtocolRegistry::Instance().Table();
      // A tag the table does not know is still stored, with its body unset, so responders have to
      // check the body before using it.
      if (table.HasRequest(request.tag)) {
        std::unique_ptr<TaggedMessage> none;
        // A header that fills the packet exactly carries a message without fields, as the client reads it.
        uint8_t empty[net::TaggedFormat::HeaderSize] = {};
        request.body = offset == static_cast<int>(bytes.size()) ? table.DecodeRequest(request.tag, none, empty, 0)
                                                                : table.DecodeRequest(request.tag, none, bytes, offset);
      }
    } catch (const std::exception& e) {
      Log::ErrorFormat("Lobby peer: undecodable frame of {0} bytes: {1}", packed.size(), e.what());
      // The frame is dropped and counted, but the connection stays open and later frames are still
      // handled.
      std::lock_guard lock(mutex);
      ++decodeErrors;
      return;
    }
    Responder responder;
    bool quiet, keepAlive;
    {
      // The responder is copied out here and called after the lock is released. Responders call
      // Push and may call SetResponder, which take this same non-recursive mutex and would
      // otherwise deadlock.
      std::lock_guard lock(mutex);
      // Stored before any answer is made, so a waiter on the request count can wake before the
      // responder has run.
      requests.push_back(request);
      quiet = silent;
      keepAlive = answerKeepAlive;
      auto it = responders.find(request.tag);
      if (it != responders.end()) responder = it->second;
    }
    changed.notify_all();
    // A request without a session gets no answer, but its responder still runs (it may push).
    if (quiet || (request.session == 0 && !responder)) return;
    std::unique_ptr<TaggedMessage> answer;
    if (responder) {
      // A null result sends nothing; responders that push or respond for themselves return one.
      answer = responder(request);
    } else if (request.tag == kKeepAliveTag && keepAlive) {
      auto reply = std::make_unique<net::Lobby101Response>();
      // The server's Unix time in seconds.
      reply->SetField0(net::LobbyProtocolTable::NowMilliseconds() / 1000);
      answer = std::move(reply);
    }
    // Written directly, as this already is the I/O thread. Pushes made inside the responder were
    // posted instead, so they run after this handler and go out behind the answer.
    if (answer && request.session != 0) Write(s, Frame(request.tag, request.session, answer.get()), false);
  }

  // I/O thread only.
  void Write(const std::shared_ptr<Session>& s, std::vector<uint8_t> bytes, bool closeAfter) {
    // Bytes meant for a connection that has ended are dropped.
    if (!s->open) return;
    if (closeAfter) s->closeAfterWrites = true;
    // Looked at before the new buffer goes in: if a write is already in flight, its handler
    // carries on with the queue, and a second write started here would mix the bytes of both.
    const bool idle = s->writes.empty();
    s->writes.push_back(std::move(bytes));
    if (idle) WriteNext(s);
  }

  // One batch of the flood at a time, each once the last is out: the peer
  // holds 64 KiB however long the flood, and stalls when the client stops reading.
  void FloodMore(const std::shared_ptr<Session>& s) {
    // With buffers still queued there is nothing to do yet: WriteNext comes back here once they
    // are out.
    if (!s->open || s->floodLeft == 0 || s->floodUnit.empty() || !s->writes.empty()) return;
    // As many frames as fit into 64 KiB, but at least one, so that a frame larger than that still
    // goes out. With frames of 100 bytes a batch holds 655, and a flood of 1000 goes as 655 and
    // then 345.
    const size_t n = std::min(s->floodLeft, std::max<size_t>(1, 65536 / s->floodUnit.size()));
    std::vector<uint8_t> batch;
    batch.reserve(n * s->floodUnit.size());
    for (size_t i = 0; i < n; ++i) batch.insert(batch.end(), s->floodUnit.begin(), s->floodUnit.end());
    s->floodLeft -= n;
    {
      std::lock_guard lock(mutex);
      floodSent += n;
    }
    // The queue was empty, so this starts the write at once, and its handler leads back to the
    // next batch.
    Write(s, std::move(batch), false);
  }

  // Sends the next queued buffer, or decides what follows an empty queue: another flood batch, the
  // requested close, or nothing. Queued messages come before further flood batches, so a push made
  // during a flood goes out between two of them.
  void WriteNext(const std::shared_ptr<Session>& s) {
    if (s->writes.empty() && s->floodLeft > 0 && !s->closeAfterWrites) {
      FloodMore(s);
      return;
    }
    if (s->writes.empty()) {
      if (s->closeAfterWrites) {
        asio::error_code ignored;
        s->socket.shutdown(tcp::socket::shutdown_both, ignored);
        s->socket.close(ignored);
        s->open = false;
      }
      return;
    }
    // The buffer refers to the front element's memory, which is why the element is popped in the
    // handler and not before.
    asio::async_write(s->socket, asio::buffer(s->writes.front()), [this, s](const asio::error_code& ec, size_t) {
      if (ec) {
        // Nothing more can be sent here, so the queue goes; marking the session as ended is left
        // to the read handler.
        s->writes.clear();
        return;
      }
      s->writes.pop_front();
      WriteNext(s);
    });
  }

  // Hands bytes to the I/O thread for the client that is current at the time of the call. If
  // another client replaces it before the write runs, the bytes do not go to the new one.
  void Post(std::vector<uint8_t> bytes, bool closeAfter = false) {
    std::shared_ptr<Session> s;
    {
      std::lock_guard lock(mutex);
      s = session;
    }
    if (!s) {
      Log::Error("Lobby peer: no client to send to");
      return;
    }
    // Mutable, so that the captured bytes can be moved into the queue instead of copied.
    asio::post(io, [this, s, b = std::move(bytes), closeAfter]() mutable { Write(s, std::move(b), closeAfter); });
  }

  // Waits until the condition holds or the time is up, and returns whether it holds, at once if it
  // already does. The condition is tested with the mutex held, so it has to read the fields
  // directly: calling a public getter from it would lock the mutex a second time.
  template <class Pred>
  bool Wait(std::chrono::milliseconds timeout, Pred pred) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, pred);
  }
};

LobbyPeer::LobbyPeer() : impl_(std::make_unique<Impl>()) {}

// The thread must be joined before the state it uses goes away; destroying a joinable std::thread
// would end the process.
LobbyPeer::~LobbyPeer() { Stop(); }

// Listens on the loopback address and starts the I/O thread. Port 0 lets the system pick a free
// port, and the result is the port really in use. The socket calls throw when they fail, for
// example on a port already taken.
int LobbyPeer::Start(int port) {
  Impl& m = *impl_;
  tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
  m.acceptor.open(endpoint.protocol());
  // Lets the port be bound again while connections of an earlier run are still winding down.
  m.acceptor.set_option(tcp::acceptor::reuse_address(true));
  m.acceptor.bind(endpoint);
  m.acceptor.listen();
  m.port = m.acceptor.local_endpoint().port();
  // Armed before the thread exists, so the first accept needs no hand-over to it.
  m.Accept();
  m.thread = std::thread([&m] { m.io.run(); });
  return m.port;
}

// Closes the acceptor and the client on the I/O thread, then waits for that thread to end. A
// second call finds nothing to join and returns. It must not be called from a responder, since the
// I/O thread would then be joining itself.
void LobbyPeer::Stop() {
  Impl& m = *impl_;
  if (!m.thread.joinable()) return;
  asio::post(m.io, [&m] {
    asio::error_code ignored;
    m.acceptor.close(ignored);
    std::lock_guard lock(m.mutex);
    if (m.session) m.session->socket.close(ignored);
    m.session.reset();
  });
  // Without this, run() would keep waiting after the last handler, and the join below would never
  // return.
  m.work.reset();
  m.thread.join();
}

int LobbyPeer::Port() const { return impl_->port; }

// Registers the function that answers a tag, replacing an earlier one; it takes effect for the
// next request, also with a client connected. An empty function brings back the built-in
// behaviour, which is an answer for the keep-alive tag and none for others.
void LobbyPeer::SetResponder(int tag, Responder responder) {
  std::lock_guard lock(impl_->mutex);
  impl_->responders[tag] = std::move(responder);
}

// Switches the built-in reply only; a responder registered for the keep-alive tag still runs.
void LobbyPeer::SetAnswerKeepAlive(bool answer) {
  std::lock_guard lock(impl_->mutex);
  impl_->answerKeepAlive = answer;
}

void LobbyPeer::SetSilent(bool silent) {
  std::lock_guard lock(impl_->mutex);
  impl_->silent = silent;
}

// Builds one complete frame: header and body are encoded into one stream, packed together, and
// preceded by the packed size with its high byte first, so 300 packed bytes start with 01 2C. A
// null body gives a frame with just the header. The packed size has to fit into 16 bits.
std::vector<uint8_t> LobbyPeer::Frame(int tag, int64_t session, TaggedMessage* body) {
  net::TaggedStream stream;
  net::LobbyRecord248 header;
  header.SetField0(tag);
  header.SetField1(session);
  // Counts the encoded bytes of header and body, which tells how much of the stream's buffer to
  // pack.
  int n = header.Encode(stream);
  if (body) n += body->Encode(stream);
  net::ZeroPacker packer;
  std::vector<uint8_t> packed = packer.Pack(std::span<const uint8_t>(stream.Buffer(), static_cast<size_t>(n)));
  std::vector<uint8_t> frame{static_cast<uint8_t>(packed.size() >> 8), static_cast<uint8_t>(packed.size() & 0xFF)};
  frame.insert(frame.end(), packed.begin(), packed.end());
  return frame;
}

// Session 0 marks a message that answers no request. The body is encoded before the call returns,
// so callers may pass a local or temporary message.
void LobbyPeer::Push(int tag, TaggedMessage* body) { impl_->Post(Frame(tag, 0, body)); }

// Answers under the request's own session. It is posted like a push, so a responder that calls
// this first and Push afterwards keeps the two in that order.
void LobbyPeer::Respond(int64_t session, int tag, TaggedMessage* body) { impl_->Post(Frame(tag, session, body)); }

// Sends the bytes as they are, without packing them or adding a length.
void LobbyPeer::SendRaw(std::vector<uint8_t> bytes) { impl_->Post(std::move(bytes)); }

// Sends the same frame many times without building them all in memory. The call returns at once;
// FloodSent shows how far it has got.
void LobbyPeer::Flood(int tag, TaggedMessage* body, size_t count) {
  Impl& m = *impl_;
  std::shared_ptr<Session> s;
  {
    std::lock_guard lock(m.mutex);
    s = m.session;
  }
  if (!s) {
    Log::Error("Lobby peer: no client to flood");
    return;
  }
  // The frame is built here on the caller's thread, so the body is not needed once the call
  // returns.
  asio::post(m.io, [&m, s, unit = Frame(tag, 0, body), count]() mutable {
    s->floodUnit = std::move(unit);
    // The count adds up while the frame is replaced: with 300 frames still to go, another flood of
    // 100 leaves 400, all of the new frame.
    s->floodLeft += count;
    // Does nothing while a write is in flight; the end of that write then starts the flood.
    m.FloodMore(s);
  });
}

// Can run ahead of what the client has read by a batch and whatever the socket buffers hold, and
// stops growing when the client stops reading.
size_t LobbyPeer::FloodSent() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->floodSent;
}

// Sends the connected client one deliberately malformed frame, to show how it copes. The helper
// puts a correct length before the packed bytes, so the cases using it break what is inside the
// frame and not the framing itself.
void LobbyPeer::SendFault(Fault fault) {
  auto framed = [](std::vector<uint8_t> packed) {
    std::vector<uint8_t> f{static_cast<uint8_t>(packed.size() >> 8), static_cast<uint8_t>(packed.size() & 0xFF)};
    f.insert(f.end(), packed.begin(), packed.end());
    return f;
  };
  switch (fault) {
    case Fault::TruncatedPacket: {
      net::Lobby143Request body;
      body.SetField0("a text long enough to need several groups of packed bytes");
      std::vector<uint8_t> whole = Frame(143, 0, &body);
      // Drops the two length bytes, since the helper writes new ones for the shortened packet.
      std::vector<uint8_t> packed(whole.begin() + 2, whole.end());
      packed.resize(packed.size() / 2);
      impl_->Post(framed(std::move(packed)));
      break;
    }
    case Fault::BadPacking:
      // A raw run of six groups with only one byte behind it.
      impl_->Post(framed({0xFF, 0x05, 0x01}));
      break;
    case Fault::BadFields: {
      // A push header of tag 143, then a body that claims five slots and holds none.
      net::TaggedStream stream;
      net::LobbyRecord248 header;
      header.SetField0(143);
      header.SetField1(0);
      int n = header.Encode(stream);
      stream.WriteByte(0x05);
      stream.WriteByte(0x00);
      stream.WriteByte(0x02);
      // The three bytes were written past what Encode counted, so they have to be added for the
      // packer to include them.
      n += 3;
      net::ZeroPacker packer;
      impl_->Post(framed(packer.Pack(std::span<const uint8_t>(stream.Buffer(), static_cast<size_t>(n)))));
      break;
    }
    case Fault::OversizeLength: {
      // Claims 65535 bytes but sends 1024 and leaves the connection open, so a reader that trusts
      // the length waits for 64511 more.
      std::vector<uint8_t> bytes{0xFF, 0xFF};
      bytes.resize(2 + 1024, 0x11);
      impl_->Post(std::move(bytes));
      break;
    }
    case Fault::CloseMidFrame: {
      // Claims 100 bytes (0x64), sends 10, and then closes the connection once they are out.
      std::vector<uint8_t> bytes{0x00, 0x64};
      bytes.resize(2 + 10, 0x22);
      impl_->Post(std::move(bytes), true);
      break;
    }
  }
}

namespace {
// Builds the profile message from the script's plain values. The named values and the characters
// are set even when empty, while the other lists and the fourth value are left out when the script
// has none, so the client sees them as absent.
std::shared_ptr<net::LobbyRecord079> Profile(const LobbyPeer::SignInScript& script) {
  auto profile = std::make_shared<net::LobbyRecord079>();
  profile->SetField0(script.playerName);
  profile->SetField1(script.playerId);
  if (script.recordValue4 != 0) profile->SetField4(script.recordValue4);
  std::vector<std::shared_ptr<net::LobbyRecord016>> named;
  for (const auto& [name, value] : script.namedValues) {
    named.push_back(std::make_shared<net::LobbyRecord016>());
    named.back()->SetField0(name);
    named.back()->SetField1(value);
  }
  profile->SetField8(named);
  if (!script.specialItems.empty()) {
    std::vector<std::shared_ptr<net::LobbyRecord013>> items;
    for (const auto& [kind, value] : script.specialItems) {
      items.push_back(std::make_shared<net::LobbyRecord013>());
      items.back()->SetField0(kind);
      items.back()->SetField1(value);
    }
    profile->SetField5(items);
  }
  if (!script.storedValues.empty()) {
    std::vector<std::shared_ptr<net::LobbyRecord016>> stored;
    for (const auto& [key, value] : script.storedValues) {
      stored.push_back(std::make_shared<net::LobbyRecord016>());
      stored.back()->SetField0(key);
      stored.back()->SetField1(value);
    }
    profile->SetField3(stored);
  }
  if (!script.valueGroups.empty()) {
    std::vector<std::shared_ptr<net::LobbyRecord009>> groups;
    // Each group is a name with its own list of key and value pairs.
    for (const auto& [name, pairs] : script.valueGroups) {
      auto group = std::make_shared<net::LobbyRecord009>();
      group->SetField0(name);
      std::vector<std::shared_ptr<net::LobbyRecord016>> values;
      for (const auto& [key, value] : pairs) {
        values.push_back(std::make_shared<net::LobbyRecord016>());
        values.back()->SetField0(key);
        values.back()->SetField1(value);
      }
      group->SetField1(values);
      groups.push_back(std::move(group));
    }
    profile->SetField7(groups);
  }
  std::vector<std::shared_ptr<net::LobbyRecord002>> characters;
  for (int64_t id : script.characters) {
    characters.push_back(std::make_shared<net::LobbyRecord002>());
    characters.back()->SetField0(id);
  }
  profile->SetField6(characters);
  return profile;
}
}  // namespace

// Registers the answers a client needs to sign in and the requests that follow. Each responder
// holds its own copy of the script, so changing the caller's script later has no effect until this
// is called again.
void LobbyPeer::EnableSignIn(const SignInScript& script) {
  SetResponder(9, [script](const Request&) {
    auto reply = std::make_unique<net::Lobby9Response>();
    reply->SetField0(0);
    reply->SetField1(script.sessionText);
    return reply;
  });
  SetResponder(10, [script](const Request&) {
    auto reply = std::make_unique<net::Lobby10Response>();
    reply->SetField0(script.sessionResult);
    // Results 2 and 4 go out as the code alone, without the text.
    if (script.sessionResult != 2 && script.sessionResult != 4) reply->SetField1(script.renewedSignInText);
    return reply;
  });
  SetResponder(103, [this, script](const Request& request) {
    // A missing or different body skips the logging only; the answer is sent all the same.
    if (auto* report = dynamic_cast<net::Lobby103Request*>(request.body.get()); report && report->GetField0()) {
      const auto& record = *report->GetField0();
      Log::Info("lobby peer: the sign-in report gives version " + record.GetField2() + " (" + record.GetField11() + ")");
      if (const auto& device = record.GetField10()) Log::Info("lobby peer: the sign-in report's device values " + DeviceValues(*device));
    }
    auto reply = std::make_unique<net::Lobby103Response>();
    reply->SetField0(script.reportResult);
    // A refused report gets its code alone, with neither a profile nor the pushes that follow.
    if (script.reportResult != 0) return reply;
    reply->SetField1(script.playerId);
    // A ready-made profile wins over one built from the script's values. It is copied, so the
    // script's own message stays apart from the answer.
    if (script.profile) {
      reply->SetField2(net::CopyMessage(*script.profile));
    } else if (script.sendProfile) {
      reply->SetField2(Profile(script));
    }
    if (!script.followUpPushes) return reply;
    // The pushes go out after the answer: they are queued behind it.
    net::Lobby1038Request values;
    values.SetField1(7);
    values.SetField2(8);
    Push(1038, &values);
    // The pair's first element goes into field 1 and its second into field 2.
    for (const auto& [second, first] : script.valueChanges) {
      net::Lobby1038Request change;
      change.SetField1(second);
      change.SetField2(first);
      Push(1038, &change);
    }
    net::Lobby1042Request keyed;
    keyed.SetField0("sample");
    keyed.SetField1(1);
    Push(1042, &keyed);
    net::Lobby1124Request id;
    id.SetField0(5001);
    Push(1124, &id);
    // The lobby's notice to the players signed in: its title, kind and text.
    net::Lobby146Request notice;
    notice.SetField0("Maintenance tonight");
    notice.SetField1(4);
    notice.SetField2("The lobby closes for an hour at 04:00");
    Push(146, &notice);
    // Sent only when the script gives exactly six values, one for each field; with any other
    // number there is no push.
    if (script.matchRequest.size() == 6) {
      net::Lobby1100Request request;
      request.SetField0(script.matchRequest[0]);
      request.SetField1(script.matchRequest[1]);
      request.SetField2(script.matchRequest[2]);
      request.SetField3(script.matchRequest[3]);
      request.SetField4(script.matchRequest[4]);
      request.SetField5(script.matchRequest[5]);
      Push(1100, &request);
    }
    if (script.values1052.size() == 3) {
      net::Lobby1052Request values;
      values.SetField0(script.values1052[0]);
      values.SetField1(script.values1052[1]);
      values.SetField2(script.values1052[2]);
      Push(1052, &values);
    }
    return reply;
  });
  SetResponder(110, [script](const Request&) {
    auto reply = std::make_unique<net::Lobby110Response>();
    // With nothing granted the list is left out of the answer instead of being sent empty.
    if (!script.granted.empty()) {
      std::vector<std::shared_ptr<net::LobbyRecord214>> entries;
      for (int64_t id : script.granted) {
        entries.push_back(std::make_shared<net::LobbyRecord214>());
        entries.back()->SetField0(id);
        entries.back()->SetField1(1);
      }
      reply->SetField1(std::move(entries));
    }
    return reply;
  });
  SetResponder(1083, [script](const Request&) {
    auto reply = std::make_unique<net::Lobby1083Response>();
    reply->SetField0(0);
    std::vector<std::shared_ptr<net::LobbyRecord106>> regions;
    for (const SignInScript::Region& region : script.regions) {
      regions.push_back(std::make_shared<net::LobbyRecord106>());
      regions.back()->SetField0(region.id);
      regions.back()->SetField1(region.endpoint);
      regions.back()->SetField3(region.reportText);
    }
    // A script without regions leaves the list unset, still under result code 0.
    if (!regions.empty()) reply->SetField1(regions);
    return reply;
  });
  SetResponder(144, [script](const Request&) {
    auto reply = std::make_unique<net::Lobby144Response>();
    reply->SetField0(static_cast<int64_t>(script.featureMask));
    return reply;
  });
  // The player's value of a kind: given for a positive kind, refused with a code otherwise.
  SetResponder(130, [script](const Request& request) {
    auto* ask = dynamic_cast<net::Lobby130Request*>(request.body.get());
    auto reply = std::make_unique<net::Lobby130Response>();
    // A body that is missing or of another type counts as unknown too. Kind 3 gives code 0 and the
    // value; kind 0 gives code 1 and no value.
    const bool known = ask && ask->GetField0() > 0;
    reply->SetField0(known ? 0 : 1);
    if (known) reply->SetField1(script.playerValue11);
    return reply;
  });
  // A stored value of the player's (a flag it asks the lobby to keep): confirmed as it was sent; a request
  // without its name is refused with a code.
  SetResponder(111, [](const Request& request) {
    auto* ask = dynamic_cast<net::Lobby111Request*>(request.body.get());
    auto reply = std::make_unique<net::Lobby111Response>();
    const bool named = ask && ask->HasField0() && !ask->GetField0().empty();
    reply->SetField0(named ? 0 : 1);
    if (named) {
      reply->SetField1(ask->GetField0());
      reply->SetField2(ask->GetField1());
    }
    return reply;
  });
}

namespace {
// A fresh copy of a scripted message (an empty one for none), so one script answers many times.
template <class T>
std::unique_ptr<T> CopyOrEmpty(const std::shared_ptr<const T>& message) {
  auto copy = std::make_unique<T>();
  if (!message) return copy;
  // Copied by encoding and decoding, so no nested entry is shared with the script and callers can
  // change the copy. EncodeToBytes is called on a const message, hence the cast.
  std::vector<uint8_t> bytes = const_cast<T&>(*message).EncodeToBytes();
  copy->DecodeFrom(bytes);
  return copy;
}
}  // namespace

// The two halves register different tags, so their order does not matter.
void LobbyPeer::EnableSessionData(const SessionDataScript& script) {
  EnableActivities(script);
  EnableOtherSessionData(script);
}

// Answers the activity lists, reward claims and task states. Lists and states go out as pushes
// under tags of their own, so those responders return null. A new call starts with an empty record
// of claims.
void LobbyPeer::EnableActivities(const SessionDataScript& script) {
  // The rewards claimed so far (activity, reward): a later full list shows them claimed.
  auto claimed = std::make_shared<std::set<std::pair<int64_t, int64_t>>>();
  // The set is shared by this responder and the one for claims. Both run on the I/O thread, so it
  // needs no lock.
  auto pushActivities = [this, script, claimed](const Request&) -> std::unique_ptr<net::TaggedMessage> {
    // A fresh copy each time: the marks below must not reach the script's own list.
    auto list = CopyOrEmpty(script.activities);
    for (const auto& listed : list->GetField0()) {
      // A null entry is treated as one without rewards. The vector here is a copy, but its
      // elements are shared pointers, so the marks still land in the list that is pushed.
      for (const auto& reward : listed ? listed->GetField2() : std::vector<std::shared_ptr<net::LobbyRecord099>>{}) {
        // After a claim of reward 2 in activity 7, the pair (7, 2) is in the set and that reward
        // goes out with state 5.
        if (reward && claimed->count({listed->GetField0(), reward->GetField0()})) reward->SetField1(5);
      }
    }
    Push(1097, list.get());
    return nullptr;
  };
  SetResponder(1090, pushActivities);
  SetResponder(1096, pushActivities);
  SetResponder(1091, [this, script, claimed](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto reply = std::make_unique<net::Lobby1091Response>();
    auto* claim = dynamic_cast<net::Lobby1091Request*>(request.body.get());
    if (claim) {
      reply->SetField0(claim->GetField0());
      reply->SetField1(claim->GetField1());
    }
    reply->SetField2(script.claimResult);
    // Sent from here so that it is posted ahead of the push below; returning null then keeps
    // OnFrame from answering a second time.
    Respond(request.session, 1091, reply.get());
    // A refused claim ends with its answer: nothing is recorded and no changed entry follows.
    if (!claim || script.claimResult != 0 || !script.activities) return nullptr;
    claimed->insert({claim->GetField0(), claim->GetField1()});
    // The claimed entry changed on the server: it follows with its reward claimed (state 5).
    for (const auto& listed : script.activities->GetField0()) {
      if (!listed || listed->GetField0() != claim->GetField0()) continue;
      // A copy, so that the script keeps the state it was given.
      auto changed = net::CopyMessage(*listed);
      for (const auto& reward : changed->GetField2()) {
        if (reward && reward->GetField0() == claim->GetField1()) reward->SetField1(5);
      }
      net::Lobby1114Request push;
      push.SetField0(changed);
      Push(1114, &push);
    }
    return nullptr;
  });
  SetResponder(1094, [this, script](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto state = CopyOrEmpty(script.taskState);
    // The scripted state goes out under the id that was asked for, whatever id the script gives
    // it.
    if (auto* ask = dynamic_cast<net::Lobby1094Request*>(request.body.get())) state->SetField0(ask->GetField0());
    Push(1095, state.get());
    return nullptr;
  });
}

void LobbyPeer::EnableRewardTrack(const SessionDataScript& script) {
  SetResponder(1110, [script](const Request&) -> std::unique_ptr<net::TaggedMessage> {
    return CopyOrEmpty(script.rewardTrack);
  });
}

// Registers the answers about skins, wardrobe pairs and loadouts. Changes are echoed from the
// request and not kept, so a later full list still shows what the script holds.
void LobbyPeer::EnableLoadouts(const SessionDataScript& script) {
  // A skin put on characters' items: taken as asked, its entries echoed.
  SetResponder(156, [](const Request& request) {
    auto reply = std::make_unique<net::Lobby156Response>();
    reply->SetField0(0);
    if (auto* asked = dynamic_cast<net::Lobby156Request*>(request.body.get())) {
      std::vector<std::shared_ptr<net::LobbyRecord019>> entries;
      for (const auto& entry : asked->GetField1()) {
        // Null entries are left out of the echo.
        if (entry) entries.push_back(net::CopyMessage(*entry));
      }
      reply->SetField1(std::move(entries));
    }
    return reply;
  });
  SetResponder(119, [script](const Request&) -> std::unique_ptr<net::TaggedMessage> {
    return CopyOrEmpty(script.skins);
  });
  // The pairs a player's wardrobe keeps: taken as asked and given back as kept.
  SetResponder(158, [](const Request& request) {
    auto reply = std::make_unique<net::Lobby158Response>();
    if (auto* asked = dynamic_cast<net::Lobby158Request*>(request.body.get())) {
      std::vector<std::shared_ptr<net::LobbyRecord007>> kept;
      for (const auto& pair : asked->GetField0()) {
        if (pair) kept.push_back(net::CopyMessage(*pair));
      }
      reply->SetField0(std::move(kept));
    }
    return reply;
  });
  SetResponder(1120, [this, script](const Request&) -> std::unique_ptr<net::TaggedMessage> {
    // The temporary copy lives until the end of this statement, and Push has encoded it by then.
    Push(1121, CopyOrEmpty(script.loadouts).get());
    return nullptr;
  });
  SetResponder(1122, [this](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto* change = dynamic_cast<net::Lobby1122Request*>(request.body.get());
    if (!change) return nullptr;
    net::Lobby1123Request slot;
    // The fields do not line up: the request's 0, 1, 2 and 3 become 0, 2, 3 and 4 of the push, and
    // field 1 stays unset.
    slot.SetField0(change->GetField0());
    slot.SetField2(change->GetField1());
    slot.SetField3(change->GetField2());
    slot.SetField4(change->GetField3());
    Push(1123, &slot);
    return nullptr;
  });
}

void LobbyPeer::EnableOtherSessionData(const SessionDataScript& script) {
  EnableRewardTrack(script);
  SetResponder(1112, [script](const Request& request) {
    auto reply = std::make_unique<net::Lobby1112Response>();
    reply->SetField0(script.rewardClaimResult);
    // Echoes what was claimed, so the client can match the answer; without a usable body only the
    // result goes out.
    if (auto* claim = dynamic_cast<net::Lobby1112Request*>(request.body.get())) reply->SetField1(claim->GetField0());
    return reply;
  });
  SetResponder(1113, [script](const Request& request) {
    auto reply = std::make_unique<net::Lobby1113Response>();
    reply->SetField0(script.pairResult);
    if (auto* pair = dynamic_cast<net::Lobby1113Request*>(request.body.get())) {
      reply->SetField1(pair->GetField0());
      reply->SetField2(pair->GetField1());
    }
    return reply;
  });
  EnableLoadouts(script);
  SetResponder(145, [script](const Request&) {
    auto reply = std::make_unique<net::Lobby145Response>();
    reply->SetField0(0);
    reply->SetField1(script.promptSwitch);
    return reply;
  });
}


void LobbyPeer::PushStatus(int64_t status) {
  net::Lobby1040Request push;
  push.SetField0(status);
  Push(1040, &push);
}

// Plays a match from the room to its start. The assignment is pushed at once, while the start
// itself waits until the client has met the gate's conditions through the responders registered
// here. These come before the assignment is pushed, so even a quick client finds them in place.
void LobbyPeer::StartMatch(const MatchScript& script) {
  // The player comes first in its own side, followed by its teammates.
  std::vector<int64_t> own = {script.playerId};
  own.insert(own.end(), script.teammates.begin(), script.teammates.end());
  // Holds copies of the script and the side, because it runs long after StartMatch has returned.
  // The status goes out before the match itself.
  auto start = [this, script, own] {
    PushStatus(script.battleStatus);
    net::Lobby1029Request push;
    push.SetField0(script.matchId);
    // Derived from the match id: 42 gives 4200.
    push.SetField2(script.matchId * 100);
    if (!script.battleServer.empty()) push.SetField3(script.battleServer);
    push.SetField4(script.matchText);
    push.SetField6(MatchSide(1, 1, own));
    push.SetField7(MatchSide(2, 2, script.opponents));
    Push(1029, &push);
  };
  // Responders run on the peer's one thread, so the gate needs no lock.
  struct Gate {
    bool acked = false;
    bool lastStep = false;
    bool started = false;
    bool mateMoved = false;
    bool withdrawn = false;
  };
  auto gate = std::make_shared<Gate>();
  // A condition the script does not use counts as met from the beginning, so without steps or
  // marks the acknowledgement alone starts the match.
  gate->lastStep = !script.prepSteps;
  gate->withdrawn = !script.answerMarks;
  // Called after each condition is met, so the last one to arrive starts the match, in whatever
  // order they come. The started flag lets that happen once.
  auto startWhenReady = [gate, start] {
    if (gate->started || !gate->acked || !gate->lastStep || !gate->withdrawn) return;
    gate->started = true;
    start();
  };
  SetResponder(1030, [gate, startWhenReady](const Request&) -> std::unique_ptr<net::TaggedMessage> {
    gate->acked = true;
    startWhenReady();
    return nullptr;
  });
  if (script.prepSteps) {
    SetResponder(1015, [this, script, gate, startWhenReady](const Request& request)
                           -> std::unique_ptr<net::TaggedMessage> {
      auto* asked = dynamic_cast<const net::Lobby1015Request*>(request.body.get());
      // Once the match has started, preparation requests are stored but have no effect.
      if (!asked || gate->started) return nullptr;
      net::Lobby1016Request change;
      change.SetField0(script.playerId);
      change.SetField1(true);
      change.SetField2(asked->GetField0());
      Push(1016, &change);
      // Meanwhile the first teammate leaves its place on the map for any (a member's value: its slot).
      if (!gate->mateMoved && !script.teammates.empty()) {
        gate->mateMoved = true;
        net::Lobby1019Request move;
        move.SetField0(script.teammates.front());
        move.SetField1(kMateSlot);
        Push(1019, &move);
      }
      // Step 4 or higher counts as the last one; lower steps are just confirmed.
      if (asked->GetField0() >= 4) {
        // In the marked-player match the first teammate is ready as well, which every member hears.
        if (script.answerMarks && !script.teammates.empty()) {
          net::Lobby1016Request mate;
          mate.SetField0(script.teammates.front());
          mate.SetField1(true);
          mate.SetField2(asked->GetField0());
          Push(1016, &mate);
          // Ready, its slot value (the any-slot value of its move) is heard again: a member's value on the
          // ready step.
          net::Lobby1019Request slot;
          slot.SetField0(script.teammates.front());
          slot.SetField1(kMateSlot);
          Log::Info("lobby peer: the ready teammate " + std::to_string(script.teammates.front()) +
                    "'s slot value sent again on the ready step");
          Push(1019, &slot);
        }
        gate->lastStep = true;
        // After the pushes above, so the client hears of the ready members before the match
        // starts.
        startWhenReady();
      }
      return nullptr;
    });
    // A start slot asked for is taken: every member hears the player's new slot (a member's value).
    SetResponder(1018, [this, script, gate](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
      auto* asked = dynamic_cast<const net::Lobby1018Request*>(request.body.get());
      if (!asked || gate->started) return nullptr;
      net::Lobby1019Request move;
      move.SetField0(script.playerId);
      move.SetField1(asked->GetField0());
      Log::Info("lobby peer: the player's start slot " + std::to_string(asked->GetField0()) + " taken");
      Push(1019, &move);
      return nullptr;
    });
    // A loadout change is taken as asked: the entry comes back with the options asked for.
    SetResponder(1024, [this](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
      auto* asked = dynamic_cast<const net::Lobby1024Request*>(request.body.get());
      if (!asked) return nullptr;
      net::Lobby1025Request change;
      change.SetField0(true);
      change.SetField1(asked->GetField0());
      change.SetField2(asked->GetField1());
      std::vector<std::shared_ptr<net::LobbyRecord103>> options;
      std::string listed;
      for (const auto& option : asked->GetField2()) {
        if (!option) continue;
        auto copy = std::make_shared<net::LobbyRecord103>();
        copy->SetField0(option->GetField0());
        copy->SetField1(option->GetField1());
        // Builds the log text, such as "12 in slot 1, 15 in slot 2".
        listed += (listed.empty() ? "" : ", ") + std::to_string(option->GetField0()) + " in slot " +
                  std::to_string(option->GetField1());
        options.push_back(std::move(copy));
      }
      change.SetField3(std::move(options));
      Log::Info("lobby peer: the loadout change of entry " + std::to_string(asked->GetField1()) + " taken (" +
                (listed.empty() ? std::string("no options") : listed) + ")");
      Push(1025, &change);
      return nullptr;
    });
    SetResponder(1022, [this, script](const Request&) -> std::unique_ptr<net::TaggedMessage> {
      // The sample loadout: the rifle chosen, without options.
      net::Lobby1023Request loadout;
      loadout.SetField0(script.prepWeapon);
      auto weapon = std::make_shared<net::LobbyRecord216>();
      weapon->SetField0(script.prepWeapon);
      loadout.SetField1({weapon});
      // The first item goes out on its own as well as in the full list; an empty list leaves both
      // fields unset.
      if (!script.prepItemsA.empty()) {
        loadout.SetField4(script.prepItemsA.front());
        loadout.SetField5(script.prepItemsA);
      }
      if (!script.prepItemsB.empty()) {
        loadout.SetField6(script.prepItemsB.front());
        loadout.SetField7(script.prepItemsB);
      }
      Push(1023, &loadout);
      return nullptr;
    });
  }
  if (script.answerMarks) {
    SetResponder(1070, [this, script, gate, startWhenReady](const Request& request)
                           -> std::unique_ptr<net::TaggedMessage> {
      auto* asked = dynamic_cast<const net::Lobby1070Request*>(request.body.get());
      if (!asked || gate->started) return nullptr;
      // The value 1 withdraws and any other volunteers. A withdrawal is pushed as 1 with player 0,
      // volunteering as 0 with the player's id.
      const bool withdraw = asked->GetField0() == 1;
      net::Lobby1072Request marked;
      marked.SetField0(withdraw ? 1 : 0);
      marked.SetField1(withdraw ? 0 : script.playerId);
      Log::Info(std::string("lobby peer: the player ") + (withdraw ? "withdrew as" : "volunteered to be") +
                " the marked player");
      Push(1072, &marked);
      if (withdraw) {
        // Stays set: volunteering again afterwards does not hold the match back.
        gate->withdrawn = true;
        startWhenReady();
      }
      return nullptr;
    });
  }
  PushStatus(script.roomStatus);
  net::Lobby1014Request assignment;
  assignment.SetField0(script.matchKind);
  assignment.SetField1(1);
  assignment.SetField2(script.mapRow);
  assignment.SetField3(script.modeRow);
  assignment.SetField4(script.countdownSeconds);
  assignment.SetField5(MatchSide(1, 1, own));
  assignment.SetField6(MatchSide(2, 2, script.opponents));
  std::vector<std::shared_ptr<net::LobbyRecord214>> choices;
  for (int64_t id : script.characterChoices) {
    auto choice = std::make_shared<net::LobbyRecord214>();
    choice->SetField0(id);
    choices.push_back(std::move(choice));
  }
  if (!choices.empty()) assignment.SetField7(choices);
  if (!choices.empty()) {
    // A pick the assignment offered is taken: every member hears the player's entry with its new character.
    SetResponder(1020, [this, script](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
      auto* pick = dynamic_cast<const net::Lobby1020Request*>(request.body.get());
      const auto& offered = script.characterChoices;
      // A pick that was not offered, or a body of another type, gets no push at all.
      if (!pick || std::find(offered.begin(), offered.end(), pick->GetField0()) == offered.end()) return nullptr;
      net::Lobby1021Request entry;
      entry.SetField0(script.playerId);
      entry.SetField1(pick->GetField0());
      Push(1021, &entry);
      return nullptr;
    });
  }
  // Comes last, because the client may answer it straight away and the responders have to be ready
  // by then.
  Push(1014, &assignment);
}

// Pushes the end of a match in order: the room, the members' tallies, the result, the claimable
// rewards, the track changes and the lobby status. Parts the result does not hold are left out.
void LobbyPeer::FinishMatch(const MatchResult& result) {
  if (result.roomOwner != 0) {
    // The players are back in their room before its result comes: the owner is its one member.
    net::Lobby1004Request room;
    auto owner = std::make_shared<net::LobbyRecord112>();
    owner->SetField0(result.roomOwner);
    owner->SetField1("player-" + std::to_string(result.roomOwner));
    room.SetField2({owner});
    room.SetField5(result.roomOwner);
    Push(1004, &room);
  }
  auto record = std::make_shared<net::LobbyRecord111>();
  record->SetField0(result.ownScore);
  record->SetField1(result.otherScore);
  record->SetField2(result.listedPlayers);
  std::vector<std::shared_ptr<net::LobbyRecord104>> members;
  for (const MatchResult::Member& m : result.members) {
    auto member = std::make_shared<net::LobbyRecord104>();
    member->SetField0(m.playerId);
    member->SetField1(m.score);
    member->SetField2(m.kills);
    member->SetField3(m.deaths);
    member->SetField4(m.assists);
    member->SetField8(m.rankBadge);
    members.push_back(std::move(member));
  }
  if (!members.empty()) {
    // The members' final tallies come first, for the two sides' entry tables.
    net::Lobby1031Request tallies;
    tallies.SetField0(members);
    Push(1031, &tallies);
    record->SetField3(members);
  }
  record->SetField5(result.kind);
  // Experience, rank and roll are each optional, and an absent one leaves its field unset.
  if (const auto& e = result.experience) {
    auto experience = std::make_shared<net::LobbyRecord113>();
    experience->SetField0(e->startLevel);
    experience->SetField1(e->startPoints);
    experience->SetField2(e->newLevel);
    experience->SetField3(e->newPoints);
    record->SetField4(experience);
  }
  net::Lobby1032Request push;
  push.SetField0(record);
  if (const auto& r = result.rank) {
    auto rank = std::make_shared<net::LobbyRecord115>();
    rank->SetField0(r->oldRank);
    rank->SetField1(r->newRank);
    rank->SetField2(r->oldPoints);
    rank->SetField3(r->newPoints);
    push.SetField1(rank);
  }
  if (const auto& r = result.roll) {
    auto roll = std::make_shared<net::LobbyRecord107>();
    roll->SetField0(r->reward);
    roll->SetField1(r->bonusChance);
    roll->SetField2(r->baseChance);
    push.SetField2(roll);
  }
  Push(1032, &push);
  for (const auto& [activity, reward] : result.claimable) {
    net::Lobby1093Request ready;
    ready.SetField0(activity);
    ready.SetField1(reward);
    Push(1093, &ready);
  }
  if (result.trackChanges) Push(1111, net::CopyMessage(*result.trackChanges).get());
  // The status comes last, so the result and its rewards are already with the client when it
  // changes.
  PushStatus(result.lobbyStatus);
}

// Tells the client that its session is over; the connection itself stays open until CloseClient or
// the client ends it.
void LobbyPeer::EndSession(int64_t reason) {
  net::Lobby14Request end;
  end.SetField0(reason);
  Push(14, &end);
}

// Drops the connection from the server's side without a message. The session is looked up on the
// I/O thread, and its pending read then fails, which clears the current client and wakes
// WaitForClientGone.
void LobbyPeer::CloseClient() {
  Impl& m = *impl_;
  asio::post(m.io, [&m] {
    std::shared_ptr<Session> s;
    {
      std::lock_guard lock(m.mutex);
      s = m.session;
    }
    if (!s) return;
    asio::error_code ignored;
    s->socket.shutdown(tcp::socket::shutdown_both, ignored);
    s->socket.close(ignored);
    s->open = false;
  });
}

void LobbyPeer::CloseNextConnections(int count) {
  std::lock_guard lock(impl_->mutex);
  // Replaces the number still to close and does not add to it; a negative count means none.
  impl_->closeOnArrival = std::max(0, count);
}

int LobbyPeer::ClosedOnArrival() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->closedOnArrival;
}

// A connection that is closed on arrival never becomes the current client, so it does not end this
// wait, though WaitForAccepts counts it.
bool LobbyPeer::WaitForClient(std::chrono::milliseconds timeout) {
  return impl_->Wait(timeout, [this] { return impl_->session != nullptr; });
}

bool LobbyPeer::WaitForAccepts(int count, std::chrono::milliseconds timeout) {
  return impl_->Wait(timeout, [this, count] { return impl_->accepts >= count; });
}

// Counts the requests stored since the peer was made. To wait for a new one, take RequestCount
// first and ask for one more.
bool LobbyPeer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) {
  return impl_->Wait(timeout, [this, count] { return impl_->requests.size() >= count; });
}

// Also true at once when no client has connected yet.
bool LobbyPeer::WaitForClientGone(std::chrono::milliseconds timeout) {
  return impl_->Wait(timeout, [this] { return impl_->session == nullptr; });
}

// A copy of the list taken under the lock, so the caller can go through it while more requests
// arrive.
std::vector<LobbyPeer::Request> LobbyPeer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

size_t LobbyPeer::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

int LobbyPeer::AcceptCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepts;
}

int LobbyPeer::DecodeErrorCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->decodeErrors;
}

}  // namespace kestrel::peers
