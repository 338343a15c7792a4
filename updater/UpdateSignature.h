// The authenticity checks of the update: a detached Ed25519 signature over the exact bytes of
// the version file, and the SHA-256 of the package the signed file names. Keys and signatures
// travel as one line of base64. Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

struct UpdateKeyPair {
  std::string publicKey;  // base64 of 32 bytes
  std::string secretKey;  // base64 of 64 bytes; never stored in the repository
};

UpdateKeyPair MakeUpdateKeyPair();

// The base64 signature of `bytes`; an error for a secret key that is not one.
Result<std::string> SignUpdateBytes(std::string_view bytes, std::string_view secretKeyBase64);

// Succeeds only when the signature is one of `publicKeyBase64` over exactly these bytes.
Result<void> VerifyUpdateSignature(std::string_view bytes, std::string_view signatureBase64,
                                   std::string_view publicKeyBase64);

// The lower-case hex SHA-256 of a file and its size.
struct FileDigest {
  std::string sha256;
  std::uint64_t size = 0;
};
Result<FileDigest> DigestFile(const std::filesystem::path& path);
std::string Sha256Hex(std::string_view bytes);
