// The script crypto module's digests on 16 B to 64 KiB, each beside OpenSSL
// called directly on the same bytes; DES and RC4 beside OpenSSL's legacy
// ciphers called directly (DES on the same padding). The module's figures
// include the Lua call and the result string.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <string>

#include "platform/sdk/modules/CryptModule.h"

namespace {

// Owns one Lua state for the length of a benchmark. The member initializer creates L before the
// constructor body uses it; luaL_requiref sets the global and also leaves the module on the stack,
// hence the pop.
struct Vm {
  lua_State* L = luaL_newstate();
  Vm() {
    luaL_openlibs(L);
    luaL_requiref(L, "_vantelsdk_crypt", &luaopen__vantelsdk_crypt, 1);
    lua_pop(L, 1);
  }
  ~Vm() { lua_close(L); }
};

// Runs `call` (a Lua expression over text, key and rc4) once per iteration.
void CallModule(benchmark::State& state, const char* call) {
  Vm vm;
  std::string text(static_cast<size_t>(state.range(0)), 'x');
  lua_pushlstring(vm.L, text.data(), text.size());
  lua_setglobal(vm.L, "text");
  // The chunk runs once and returns a closure, so parsing, the global lookups and the RC4 key
  // setup stay out of the timed loop. For Sha1 the closure is "function() return k.sha1(text)
  // end", with k and text as upvalues.
  std::string chunk = std::string("local k, text, key = _vantelsdk_crypt, text, '12345678'\n"
                                  "local rc4 = k.rc4_key('bench key')\n"
                                  "return function() return ") + call + " end";
  if (luaL_dostring(vm.L, chunk.c_str()) != 0) {
    state.SkipWithError(lua_tostring(vm.L, -1));
    return;
  }
  for (auto _ : state) {
    // lua_pcall consumes the function it calls, so a copy is pushed and the closure itself stays
    // below for the next pass.
    lua_pushvalue(vm.L, -1);
    if (lua_pcall(vm.L, 0, 1, 0) != 0) {
      state.SkipWithError(lua_tostring(vm.L, -1));
      return;
    }
    benchmark::DoNotOptimize(lua_tostring(vm.L, -1));
    // The pop comes after the last use of the string's pointer, and it puts the closure back at
    // index -1, where the next pass expects it.
    lua_pop(vm.L, 1);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Sha1(benchmark::State& s) { CallModule(s, "k.sha1(text)"); }
void Md5(benchmark::State& s) { CallModule(s, "k.md5(text)"); }
void HmacSha1(benchmark::State& s) { CallModule(s, "k.hmac_sha1(key, text)"); }
void Cipher_DesEncode(benchmark::State& s) { CallModule(s, "k.desencode(key, text)"); }
void Cipher_Rc4Encrypt(benchmark::State& s) { CallModule(s, "k.rc4_encrypt(text, rc4)"); }

// Hashes in one call into a stack buffer large enough for any EVP digest, so the loop creates no
// result string.
void DirectDigest(benchmark::State& state, const EVP_MD* md) {
  std::string text(static_cast<size_t>(state.range(0)), 'x');
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  for (auto _ : state) {
    EVP_Digest(text.data(), text.size(), out, &n, md, nullptr);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
void Sha1_Baseline(benchmark::State& s) { DirectDigest(s, EVP_sha1()); }
void Md5_Baseline(benchmark::State& s) { DirectDigest(s, EVP_md5()); }
void HmacSha1_Baseline(benchmark::State& state) {
  std::string text(static_cast<size_t>(state.range(0)), 'x');
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  for (auto _ : state) {
    HMAC(EVP_sha1(), "12345678", 8, reinterpret_cast<const unsigned char*>(text.data()), text.size(), out, &n);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
// DES-ECB and RC4 from OpenSSL's legacy provider, called directly.
struct LegacyCiphers {
  // A separate library context keeps the legacy provider out of the process's default one.
  OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
  EVP_CIPHER* des = nullptr;
  EVP_CIPHER* rc4 = nullptr;
  LegacyCiphers() {
    // On failure both cipher pointers stay null, which is what the baselines test before they
    // start.
    if (!ctx || !OSSL_PROVIDER_load(ctx, "legacy")) return;
    des = EVP_CIPHER_fetch(ctx, "DES-ECB", nullptr);
    rc4 = EVP_CIPHER_fetch(ctx, "RC4", nullptr);
  }
};
const LegacyCiphers& Legacy() {
  // Built once on first use and never deleted, so the fetched ciphers stay valid for every later
  // run.
  static auto* legacy = new LegacyCiphers();
  return *legacy;
}

// The same encode by hand: the text padded (0x80, then zeros to 8 bytes) and
// encrypted in one go into a new string.
void Cipher_DesEncode_Baseline(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'x');
  // Eight characters, exactly the key length DES reads from this pointer.
  const auto* key = reinterpret_cast<const unsigned char*>("12345678");
  if (!Legacy().des) {
    state.SkipWithError("DES is not available");
    return;
  }
  for (auto _ : state) {
    std::string padded(text);
    padded += '\x80';
    // The 0x80 byte is added even to text that already fills its blocks: 16 bytes become 17, then
    // (17 + 7) / 8 * 8 = 24. Every size in the range is a multiple of 8, so each grows by one
    // block.
    padded.resize((padded.size() + 7) / 8 * 8, '\0');
    std::string out(padded.size(), '\0');
    int n = 0;
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex2(c, Legacy().des, key, nullptr, nullptr);
    // With OpenSSL's own padding off and the input in whole blocks, the single update writes as
    // many bytes as it reads, and no final call is needed to flush a remainder.
    EVP_CIPHER_CTX_set_padding(c, 0);
    EVP_EncryptUpdate(c, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(padded.data()), static_cast<int>(padded.size()));
    EVP_CIPHER_CTX_free(c);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The same stream cipher by hand: a keyed context kept, each text encrypted into a new string.
void Cipher_Rc4Encrypt_Baseline(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'x');
  const std::string key = "bench key";
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  // The order matters: choose the cipher, set the key length to 9 for "bench key", then give the
  // key. Keyed in one step, RC4 would read its default 16 bytes from a 9-byte string.
  if (!Legacy().rc4 || !EVP_EncryptInit_ex2(c, Legacy().rc4, nullptr, nullptr, nullptr) ||
      EVP_CIPHER_CTX_set_key_length(c, static_cast<int>(key.size())) <= 0 ||
      !EVP_EncryptInit_ex2(c, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr, nullptr)) {
    EVP_CIPHER_CTX_free(c);
    state.SkipWithError("RC4 is not available");
    return;
  }
  for (auto _ : state) {
    std::string out(text.size(), '\0');
    int n = 0;
    // RC4 output is as long as its input. The context is not keyed again, so the keystream runs on
    // from pass to pass and equal texts encrypt to different bytes at the same cost.
    EVP_EncryptUpdate(c, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_CTX_free(c);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

// A multiplier of 16 gives four sizes: 16, 256, 4096 and 65536 bytes. A benchmark and its baseline
// need the same range for their rows to pair up.
BENCHMARK(Sha1)->RangeMultiplier(16)->Range(16, 64 << 10);
BENCHMARK(Sha1_Baseline)->RangeMultiplier(16)->Range(16, 64 << 10);
BENCHMARK(HmacSha1)->RangeMultiplier(16)->Range(16, 64 << 10);
BENCHMARK(HmacSha1_Baseline)->RangeMultiplier(16)->Range(16, 64 << 10);
BENCHMARK(Md5)->RangeMultiplier(16)->Range(16, 64 << 10);
BENCHMARK(Md5_Baseline)->RangeMultiplier(16)->Range(16, 64 << 10);
BENCHMARK(Cipher_DesEncode)->RangeMultiplier(16)->Range(16, 64 << 10);
BENCHMARK(Cipher_Rc4Encrypt)->RangeMultiplier(16)->Range(16, 64 << 10);
BENCHMARK(Cipher_DesEncode_Baseline)->RangeMultiplier(16)->Range(16, 64 << 10);
BENCHMARK(Cipher_Rc4Encrypt_Baseline)->RangeMultiplier(16)->Range(16, 64 << 10);
