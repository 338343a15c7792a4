#include <gtest/gtest.h>

#include "tests/support/TestHome.h"
#include "updater/UpdateSignature.h"

namespace {

TEST(UpdateSignatureTest, OnlyTheExactBytesUnderTheRightKeyPass) {
  const UpdateKeyPair key = MakeUpdateKeyPair();
  const UpdateKeyPair other = MakeUpdateKeyPair();
  const std::string bytes = "<VersionInfo><Version>3.2.7</Version></VersionInfo>\n";
  const Result<std::string> sig = SignUpdateBytes(bytes, key.secretKey);
  ASSERT_TRUE(sig);
  struct Case {
    const char* name;
    std::string bytes;
    std::string signature;
    std::string publicKey;
    bool passes;
  };
  std::string flipped = *sig;
  flipped[3] = flipped[3] == 'A' ? 'B' : 'A';
  const Case kCases[] = {
      {"signed bytes", bytes, *sig, key.publicKey, true},
      {"with a line end after the signature", bytes, *sig + "\n", key.publicKey, true},
      {"one byte more", bytes + " ", *sig, key.publicKey, false},
      {"another key", bytes, *sig, other.publicKey, false},
      {"changed signature", bytes, flipped, key.publicKey, false},
      {"empty signature", bytes, "", key.publicKey, false},
      {"not base64", bytes, "!!!", key.publicKey, false},
      {"no public key", bytes, *sig, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VerifyUpdateSignature(c.bytes, c.signature, c.publicKey).has_value(), c.passes);
  }
  EXPECT_FALSE(SignUpdateBytes(bytes, key.publicKey));
}

TEST(UpdateSignatureTest, DigestsFiles) {
  const auto folder = testing_support::MakeTempDir("digest");
  testing_support::WriteFileBytes(folder / "abc", "abc");
  const Result<FileDigest> digest = DigestFile(folder / "abc");
  ASSERT_TRUE(digest);
  EXPECT_EQ(digest->sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(digest->size, 3u);
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_FALSE(DigestFile(folder / "missing"));
}

TEST(UpdateSignatureTest, SigningToolMakesAKeyAndSigns) {
  const auto folder = testing_support::MakeTempDir("signtool");
  const std::string tool = (testing_support::BinDir() / "velmar-sign-update").string();
  const std::string keyFile = (folder / "release.key").string();
  const std::string pubFile = (folder / "release.pub").string();
  ASSERT_EQ(std::system((tool + " --make-key '" + keyFile + "' > '" + pubFile + "'").c_str()), 0);
  EXPECT_NE(std::system((tool + " --make-key '" + keyFile + "' 2>/dev/null >/dev/null").c_str()), 0);  // never over a key
  EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  testing_support::WriteFileBytes(folder / "v.xml", "<VersionInfo/>");
  ASSERT_EQ(std::system((tool + " '" + keyFile + "' '" + (folder / "v.xml").string() + "'").c_str()), 0);
  EXPECT_TRUE(VerifyUpdateSignature("<VersionInfo/>", testing_support::ReadFileBytes(folder / "v.xml.sig"),
                                    testing_support::ReadFileBytes(pubFile)));
}

}  // namespace
