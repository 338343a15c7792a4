// The codec and container libraries opened on the first call of a forwarded function, or ahead
// by the preload, in a program that does not link them. Each test needs a process in which
// neither is loaded yet, as ctest runs them (one test per process).
#include "platform/av/codecs/CodecLibraries.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/av/codecs/LazyLibrary.h"
#include "platform/base/Diagnostic.h"

namespace {

using platform::DiagnosticLevel;

// Searches the process's memory map for the library's file. The slash before the name and the
// ".so." after it keep libraries with longer names from matching.
bool Mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/" + library + ".so.") != std::string::npos) return true;
  }
  return false;
}

// Reads the name of the thread that calls it, so it has to run on the thread in question.
std::string CurrentThreadName() {
  std::ifstream comm("/proc/thread-self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The layer's reports with the name of the thread that made each.
struct Report {
  DiagnosticLevel level;
  std::string line;
  std::string thread;
};
// Taken by Take on whichever thread reports, and by a test that waits for a report from another
// thread.
std::mutex s_lock;
std::condition_variable s_reported;
// Guarded by s_lock:
std::vector<Report> s_reports;

// The sink runs on the reporting thread, so the name read here tells which thread did the work.
// The line is copied because a string_view does not own its text.
void Take(DiagnosticLevel level, std::string_view line) {
  const std::lock_guard lock(s_lock);
  s_reports.push_back({level, std::string(line), CurrentThreadName()});
  s_reported.notify_all();
}

class CodecLibraries : public testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here keeps the test body from running, since with a library already
    // mapped the checks on first use would prove nothing.
    ASSERT_FALSE(Mapped("libavcodec") || Mapped("libavformat")) << "run each test in a process of its own";
    platform::SetDiagnosticSink(&Take);
  }
  void TearDown() override { platform::SetDiagnosticSink(nullptr); }
};

TEST_F(CodecLibraries, EachOpensOnTheFirstCallOfOneOfItsFunctions) {
  const AVCodec* pcm = avcodec_find_decoder(AV_CODEC_ID_PCM_S16LE);
  ASSERT_NE(pcm, nullptr);
  EXPECT_STREQ(pcm->name, "pcm_s16le");
  EXPECT_TRUE(Mapped("libavcodec"));
  EXPECT_FALSE(Mapped("libavformat")) << "the codec library alone does not bring the container library";

  AVFormatContext* format = avformat_alloc_context();
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->nb_streams, 0u);
  avformat_free_context(format);
  EXPECT_TRUE(Mapped("libavformat"));
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(s_reports.empty()) << s_reports.front().line;
}

TEST_F(CodecLibraries, ThePreloadOpensBothOnAThreadOfItsOwn) {
  platform::av::PreloadCodecs();
  // The second call comes while the first may still be loading and must not start another load.
  platform::av::PreloadCodecs();
  {
    std::unique_lock lock(s_lock);
    // Waiting releases the lock so that Take can add its report; the limit ends the test if none
    // comes. The predicate also covers a report made before the wait began.
    ASSERT_TRUE(s_reported.wait_for(lock, std::chrono::minutes(1), [] { return !s_reports.empty(); }));
    ASSERT_EQ(s_reports.size(), 1u) << "loaded once, however often asked";
    EXPECT_EQ(s_reports[0].level, DiagnosticLevel::Info);
    EXPECT_NE(s_reports[0].line.find("codec libraries loaded"), std::string::npos) << s_reports[0].line;
    EXPECT_EQ(s_reports[0].thread, "codec-preload");
  }
  // No further wait is needed, as the report is expected only once both libraries are open.
  EXPECT_TRUE(Mapped("libavcodec"));
  EXPECT_TRUE(Mapped("libavformat"));
  // Asking again after the loading is done must leave the functions usable.
  platform::av::PreloadCodecs();
  EXPECT_NE(avcodec_find_decoder(AV_CODEC_ID_PCM_S16LE), nullptr);
}

TEST_F(CodecLibraries, ThreadsCallingFirstAtOnceAllGetTheSameFunction) {
  constexpr int kThreads = 4;
  // Holds every thread until all four have arrived, so that their first calls fall together as
  // closely as possible.
  std::latch start(kThreads);
  std::vector<void*> found(kThreads);
  std::vector<const AVCodec*> codecs(kThreads);
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // Each thread writes only its own slot of vectors sized beforehand, so the writes need no
      // lock.
      codecs[i] = avcodec_find_decoder(AV_CODEC_ID_PCM_S16LE);
      found[i] = platform::av::FindCodecFunction(platform::av::CodecLibrary::Codec, "avcodec_find_decoder");
    });
  }
  // Destroying a jthread joins it, so all slots are filled before they are read below.
  threads.clear();
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(found[i], nullptr);
    EXPECT_EQ(found[i], found[0]);
    EXPECT_NE(codecs[i], nullptr);
    EXPECT_EQ(codecs[i], codecs[0]);
  }
}

// What the forwarders see when a library or a function cannot be had: nothing, every time, and
// the reason in the log once for the library.
TEST(LazyLibrary, WhatCannotBeFoundIsNullAndLoggedOncePerLibrary) {
  struct Case {
    const char* name;
    const char* library;
    const char* function;
    const char* logged;
  };
  const Case kCases[] = {
      {"missing library", "libvelmar-not-installed.so.0", "anything", "libvelmar-not-installed.so.0"},
      {"missing function", "libm.so.6", "velmar_no_such_function", "velmar_no_such_function"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    s_reports.clear();
    // This test has no fixture, so it sets and resets the sink itself.
    platform::SetDiagnosticSink(&Take);
    platform::av::LazyLibrary library(c.library);
    EXPECT_EQ(library.Find(c.function), nullptr);
    // Called between the two lookups to see whether an explicit load changes the answer. It also
    // tells the cases apart: libm opens, the other library does not.
    const bool opened = library.Load();
    EXPECT_EQ(library.Find(c.function), nullptr);
    platform::SetDiagnosticSink(nullptr);
    // With libm both lookups report the function, giving 2. Without the library the first attempt
    // reports, and Load and the second lookup stay silent, giving 1.
    EXPECT_EQ(s_reports.size(), opened ? 2u : 1u) << "a missing library is reported once, a missing function each time";
    for (const Report& report : s_reports) {
      EXPECT_EQ(report.level, DiagnosticLevel::Error);
      EXPECT_NE(report.line.find(c.logged), std::string::npos) << report.line;
    }
  }
}

}  // namespace
