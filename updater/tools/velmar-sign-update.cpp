// velmar-sign-update: makes the release key pair once and signs version files with it.
//
//   velmar-sign-update --make-key <private-key-file>   writes a new private key (readable by
//       its owner only, never over an existing file) and prints the public key for the build
//   velmar-sign-update <private-key-file> <version-file>   writes <version-file>.sig
//
// The private key stays with the person who publishes releases; only the public key is
// committed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "updater/UpdateSignature.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: velmar-sign-update --make-key <private-key-file>\n"
               "       velmar-sign-update <private-key-file> <version-file>\n");
  return 2;
}

bool ReadFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int MakeKey(const fs::path& keyFile) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(keyFile, ec))) {
    std::fprintf(stderr, "velmar-sign-update: %s exists; not replaced\n", keyFile.c_str());
    return 1;
  }
  const UpdateKeyPair pair = MakeUpdateKeyPair();
  {
    std::ofstream create(keyFile, std::ios::binary);
    if (!create) {
      std::fprintf(stderr, "velmar-sign-update: cannot write %s\n", keyFile.c_str());
      return 1;
    }
  }
  // Owner-only before the key goes in.
  fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write, ec);
  if (ec) {
    std::fprintf(stderr, "velmar-sign-update: cannot protect %s: %s\n", keyFile.c_str(), ec.message().c_str());
    fs::remove(keyFile, ec);
    return 1;
  }
  std::ofstream out(keyFile, std::ios::binary | std::ios::trunc);
  out << pair.secretKey << '\n';
  if (!out.flush()) return 1;
  std::printf("%s\n", pair.publicKey.c_str());
  return 0;
}

int Sign(const fs::path& keyFile, const fs::path& versionFile) {
  std::string key, bytes;
  if (!ReadFile(keyFile, key)) {
    std::fprintf(stderr, "velmar-sign-update: cannot read %s\n", keyFile.c_str());
    return 1;
  }
  if (!ReadFile(versionFile, bytes)) {
    std::fprintf(stderr, "velmar-sign-update: cannot read %s\n", versionFile.c_str());
    return 1;
  }
  Result<std::string> signature = SignUpdateBytes(bytes, key);
  if (!signature) {
    std::fprintf(stderr, "velmar-sign-update: %s: %s\n", keyFile.c_str(), signature.error().text.c_str());
    return 1;
  }
  fs::path sigFile = versionFile;
  sigFile += ".sig";
  std::ofstream out(sigFile, std::ios::binary | std::ios::trunc);
  out << *signature << '\n';
  if (!out.flush()) {
    std::fprintf(stderr, "velmar-sign-update: cannot write %s\n", sigFile.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--make-key") return MakeKey(argv[2]);
  if (argc == 3) return Sign(argv[1], argv[2]);
  return Usage();
}
