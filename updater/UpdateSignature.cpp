#include "updater/UpdateSignature.h"

#include <fstream>
#include <mutex>
#include <vector>

#include <sodium.h>

namespace {

void InitSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) std::abort();  // no safe way on without a random source
  });
}

std::string ToBase64(const unsigned char* bytes, std::size_t size) {
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.find('\0'));
  return out;
}

// Exactly `size` bytes from base64 text; surrounding white space is ignored.
bool FromBase64(std::string_view text, unsigned char* out, std::size_t size) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
  std::size_t written = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out, size, text.data(), text.size(), nullptr, &written, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  return written == size && end == text.data() + text.size();
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, size);
  out.pop_back();
  return out;
}

}  // namespace

UpdateKeyPair MakeUpdateKeyPair() {
  InitSodium();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  UpdateKeyPair pair{ToBase64(pk, sizeof pk), ToBase64(sk, sizeof sk)};
  sodium_memzero(sk, sizeof sk);
  return pair;
}

Result<std::string> SignUpdateBytes(std::string_view bytes, std::string_view secretKeyBase64) {
  InitSodium();
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  if (!FromBase64(secretKeyBase64, sk, sizeof sk)) return MakeError(1, "not a secret key");
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sk);
  sodium_memzero(sk, sizeof sk);
  return ToBase64(sig, sizeof sig);
}

Result<void> VerifyUpdateSignature(std::string_view bytes, std::string_view signatureBase64,
                                   std::string_view publicKeyBase64) {
  InitSodium();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sig[crypto_sign_BYTES];
  if (!FromBase64(publicKeyBase64, pk, sizeof pk)) return MakeError(1, "not a public key");
  if (!FromBase64(signatureBase64, sig, sizeof sig)) return MakeError(2, "not a signature");
  if (crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), pk) != 0)
    return MakeError(3, "the signature does not match");
  return {};
}

Result<FileDigest> DigestFile(const std::filesystem::path& path) {
  InitSodium();
  std::ifstream in(path, std::ios::binary);
  if (!in) return MakeError(2, "cannot open " + path.string());
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<char> block(1 << 16);
  FileDigest digest;
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(block.data()), got);
    digest.size += got;
  }
  if (in.bad()) return MakeError(5, "cannot read " + path.string());
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, hash);
  digest.sha256 = Hex(hash, sizeof hash);
  return digest;
}

std::string Sha256Hex(std::string_view bytes) {
  InitSodium();
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return Hex(hash, sizeof hash);
}
