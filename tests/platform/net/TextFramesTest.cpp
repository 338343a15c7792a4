/*
 * Encodes texts into one byte stream, feeds it to a FrameReader in pieces and compares what comes
 * out. Append and Next alternate, so a frame cut between two pieces has to wait inside the reader
 * until its rest arrives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/TextFrames.h"

using namespace platform::net;

namespace {

// The loop ends when Next has no complete text. An empty text does not end it, because the
// optional is tested and not the string.
std::vector<std::string> Drain(FrameReader& reader) {
  std::vector<std::string> texts;
  while (auto text = reader.Next()) texts.push_back(*text);
  return texts;
}

}  // namespace

TEST(TextFrames, TextsComeOutAsTheyWereSentHoweverTheBytesArrive) {
  const std::string longPath = "-s" + std::string(300, 'p') + ".flv";
  const std::string stream = EncodeFrame("-a") + EncodeFrame("") + EncodeFrame(longPath) + EncodeFrame("OK");
  const std::vector<std::string> want = {"-a", "", longPath, "OK"};
  struct Case {
    const char* name;
    std::size_t chunk;
  };
  // Chunks of 3 bytes are shorter than the four-byte length header and so always split the first
  // one.
  const Case cases[] = {{"all at once", stream.size()}, {"byte by byte", 1}, {"split headers", 3}, {"odd chunks", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader;
    std::vector<std::string> got;
    for (std::size_t at = 0; at < stream.size(); at += c.chunk) {
      reader.Append(std::string_view(stream).substr(at, c.chunk));
      for (std::string& text : Drain(reader)) got.push_back(text);
    }
    EXPECT_EQ(got, want);
    EXPECT_FALSE(reader.Broken());
  }
}

TEST(TextFrames, AnOversizedAnnouncementBreaksTheStream) {
  FrameReader reader;
  reader.Append(EncodeFrame("fine"));
  // Announces 0x7FFFFFFF = 2147483647 bytes. The frame before it still comes out, the one after it
  // does not.
  reader.Append(std::string("\x7F\xFF\xFF\xFF", 4));
  reader.Append(EncodeFrame("never"));
  EXPECT_EQ(Drain(reader), std::vector<std::string>{"fine"});
  EXPECT_TRUE(reader.Broken());

  FrameReader limit;
  // A text of exactly the maximum size is still accepted.
  limit.Append(EncodeFrame(std::string(kMaxFrameBytes, 'x')));
  ASSERT_TRUE(limit.Next());
  EXPECT_FALSE(limit.Broken());
}
