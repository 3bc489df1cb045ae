// ChaCha20 classes beside OpenSSL's ChaCha20; the key agreement's modular
// exponentiation and a whole agreement beside native 128-bit arithmetic;
// script deciphering beside OpenSSL's AES-CBC on the same modules.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <vector>

#include "net/crypto/ChaCha20.h"
#include "net/crypto/Bytes.h"
#include "net/crypto/Cipher.h"
#include "net/crypto/CipherSettings.h"
#include "net/crypto/KeyExchange.h"

namespace {

using namespace kestrel::net::crypto;
using Buf = std::vector<uint8_t>;

const Buf kKey(32, 0x17);
const Buf kNonce(12, 0x2a);

using OpenSslContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// OpenSSL's ChaCha20 on the same key and nonce (its IV is the 32-bit counter, then the nonce).
OpenSslContext OpenSslChaCha20() {
  uint8_t iv[16] = {};
  std::copy(kNonce.begin(), kNonce.end(), iv + 4);
  OpenSslContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EVP_EncryptInit_ex(ctx.get(), EVP_chacha20(), nullptr, kKey.data(), iv);
  return ctx;
}

void ChaCha20_Baseline(benchmark::State& state) {
  Buf data(size_t(state.range(0)), 1);
  const OpenSslContext ctx = OpenSslChaCha20();
  for (auto _ : state) {
    int len = 0;
    EVP_EncryptUpdate(ctx.get(), data.data(), &len, data.data(), int(data.size()));
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

template <class C>
void ChaCha20InPlace(benchmark::State& state) {
  Buf data(size_t(state.range(0)), 1);
  C c(kKey, 0, kNonce);
  for (auto _ : state) {
    c.Process(std::span<uint8_t>(data));
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void ChaCha20Array_(benchmark::State& s) { ChaCha20InPlace<ChaCha20Array>(s); }
void ChaCha20Unsafe_(benchmark::State& s) { ChaCha20InPlace<ChaCha20Unsafe>(s); }
void ChaCha20Struct_(benchmark::State& s) { ChaCha20InPlace<ChaCha20Struct>(s); }

void ChaCha20Cipher_(benchmark::State& state) {
  Buf data(size_t(state.range(0)), 1);
  ChaCha20Cipher c(kKey, 0, kNonce);
  for (auto _ : state) {
    Buf out = c.Process(data);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// OpenSSL with the cipher class's work per call: a new output buffer of the
// input's size, filled from the unchanged input.
void ChaCha20Cipher_Baseline(benchmark::State& state) {
  Buf data(size_t(state.range(0)), 1);
  const OpenSslContext ctx = OpenSslChaCha20();
  for (auto _ : state) {
    Buf out(data.size());
    int len = 0;
    EVP_EncryptUpdate(ctx.get(), out.data(), &len, data.data(), int(data.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Battle-sized chunks (a few hundred bytes) and bulk.
#define CHACHA_ARGS ->Arg(256)->Arg(1400)->Arg(16384)
BENCHMARK(ChaCha20_Baseline) CHACHA_ARGS;
BENCHMARK(ChaCha20Array_)->Name("ChaCha20_Array") CHACHA_ARGS;
BENCHMARK(ChaCha20Unsafe_)->Name("ChaCha20_Unsafe") CHACHA_ARGS;
BENCHMARK(ChaCha20Struct_)->Name("ChaCha20_Struct") CHACHA_ARGS;
BENCHMARK(ChaCha20Cipher_Baseline)->Name("ChaCha20_Cipher_Baseline") CHACHA_ARGS;
BENCHMARK(ChaCha20Cipher_)->Name("ChaCha20_Cipher") CHACHA_ARGS;

using u128 = unsigned __int128;
const u128 kP = ~u128(0) - 158;

// 256-bit product folded with 2^128 = 159 (mod P).
u128 MulModNative(u128 a, u128 b) {
  const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64), b0 = uint64_t(b), b1 = uint64_t(b >> 64);
  const u128 p00 = u128(a0) * b0, p01 = u128(a0) * b1, p10 = u128(a1) * b0, p11 = u128(a1) * b1;
  const u128 mid = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
  u128 lo = (mid << 64) | uint64_t(p00);
  u128 hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
  while (hi != 0) {  // value = hi * 2^128 + lo = hi * 159 + lo
    const u128 h0 = u128(uint64_t(hi)) * 159, h1 = u128(uint64_t(hi >> 64)) * 159;
    const u128 add = h0 + (h1 << 64);
    u128 carry = (h1 >> 64) + (add < h0 ? 1 : 0);
    const u128 sum = lo + add;
    carry += sum < lo ? 1 : 0;
    lo = sum;
    hi = carry;
  }
  return lo >= kP ? lo - kP : lo;
}

void ModPow_Baseline(benchmark::State& state) {
  u128 e = (u128(0x0123456789abcdefull) << 64) | 0xfedcba9876543210ull;
  for (auto _ : state) {
    u128 r = 1;
    for (int bit = 127; bit >= 0; --bit) {
      r = MulModNative(r, r);
      if ((e >> bit) & 1) r = MulModNative(r, 5);
    }
    benchmark::DoNotOptimize(r);
    e += 2;
  }
}

void ModPow(benchmark::State& state) {
  UInt128 e(0x0123456789abcdefull, 0xfedcba9876543210ull);
  for (auto _ : state) {
    benchmark::DoNotOptimize(UInt128::ModPow(KeyExchange::Generator, e));
    e = UInt128::AddUInt64(e, 2);
  }
}

u128 ModPowNative(u128 base, u128 e) {
  u128 r = 1;
  for (int bit = 127; bit >= 0; --bit) {
    r = MulModNative(r, r);
    if ((e >> bit) & 1) r = MulModNative(r, base);
  }
  return r;
}

u128 LoadNative(const uint8_t* b) {
  u128 v = 0;
  for (int i = 15; i >= 0; --i) v = (v << 8) | b[i];  // little-endian, as the key bytes are
  return v;
}

// One whole agreement on the client side: key pair, then the stream key.
void KeyAgreement(benchmark::State& state) {
  KeySession server;
  for (auto _ : state) {
    KeySession client;
    client.DeriveStreamKey(server.PublicKey());
    benchmark::DoNotOptimize(client.StreamKey().data());
  }
}

// The same agreement in native arithmetic: a secure random private value, its
// public value, the peer's range check, the shared value written twice into
// the stream key, and the secrets wiped.
void KeyAgreement_Baseline(benchmark::State& state) {
  KeySession server;
  const u128 peer = LoadNative(server.PublicKey().data());
  for (auto _ : state) {
    std::array<uint8_t, 16> secret{};
    std::array<uint8_t, 32> stream{};
    SecureRandom(secret);
    const u128 x = LoadNative(secret.data());
    u128 pub = ModPowNative(5, x);
    benchmark::DoNotOptimize(pub);
    if (peer <= 1 || peer >= kP - 1) state.SkipWithError("degenerate peer value");
    u128 shared = ModPowNative(peer, x);
    for (int i = 0; i < 16; ++i) stream[size_t(i)] = stream[size_t(i) + 16] = uint8_t(shared >> (8 * i));
    benchmark::DoNotOptimize(stream.data());
    SecureWipe(secret);
    SecureWipe(stream);
  }
}

BENCHMARK(ModPow_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(ModPow)->Unit(benchmark::kMicrosecond);
BENCHMARK(KeyAgreement_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(KeyAgreement)->Unit(benchmark::kMicrosecond);

// 100 script modules of about 4 KiB each.
std::vector<Buf> Modules(bool enciphered) {
  CipherFacade::Init(0);
  std::vector<Buf> mods;
  for (int i = 0; i < 100; ++i) {
    Buf text(4000 + size_t(i), uint8_t('a' + i % 26));
    mods.push_back(enciphered ? CipherFacade::Encrypt(text) : text);
  }
  return mods;
}

// OpenSSL's AES-128-CBC with the script key and IV, each module deciphered
// with a context and into a buffer of its own, as the facade does.
void ScriptDecipher_Baseline(benchmark::State& state) {
  const std::vector<Buf> mods = Modules(true);
  const CipherSettings settings;
  for (auto _ : state) {
    for (const Buf& m : mods) {
      const OpenSslContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
      Buf plain(m.size() + 16);
      int len = 0, last = 0;
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, settings.key.data(), settings.iv.data());
      EVP_DecryptUpdate(ctx.get(), plain.data(), &len, m.data(), int(m.size()));
      if (EVP_DecryptFinal_ex(ctx.get(), plain.data() + len, &last) != 1) state.SkipWithError("bad padding");
      plain.resize(size_t(len + last));
      benchmark::DoNotOptimize(plain.data());
    }
  }
}

void ScriptDecipher(benchmark::State& state) {
  const std::vector<Buf> mods = Modules(true);
  for (auto _ : state) {
    for (const Buf& m : mods) {
      Buf plain = CipherFacade::Decrypt(m, "bench.module");
      benchmark::DoNotOptimize(plain.data());
    }
  }
}

BENCHMARK(ScriptDecipher_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScriptDecipher)->Unit(benchmark::kMicrosecond);

}  // namespace
