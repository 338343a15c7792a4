// Joining the segments of a recording into its output file with the recorder program in concat
// mode (a stream copy). Nothing recorded is lost: when the join fails the segments move into
// the video folder under recovered names. Thread: the caller's (the finishing dialog's worker
// thread); it blocks for the whole join.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// The concat list: one line "file '<path>'" a segment, "'" written as "'\''", LF line ends.
// With lengths (ms, one a segment; 0 or missing: the whole file) a segment ends there
// ("outpoint <seconds>"): a recorder stopped after it caught up with the stop holds a little
// more than was recorded. With heads (ms, one a segment; 0 or missing: none) a segment begins
// that far into its file ("inpoint"), its length counted from there: a recorder started ahead
// of the countdown's end holds what came before a loaded screen showed the countdown gone.
std::string SegmentListText(const std::vector<std::string>& segments, const std::vector<int>& lengthsMs = {},
                            const std::vector<int>& headsMs = {});
// What `bySegment` holds for each segment, in their order; 0 where it holds nothing.
std::vector<int> ValuesOfSegments(const std::vector<std::string>& segments, const std::map<std::string, int>& bySegment);
// The joining command (argv).
std::vector<std::string> BuildJoinArgs(const std::string& joiner, const std::string& listFile,
                                       const std::string& output);

// What the joined file's container is: MP4 whatever the output is named (the name given after
// the join), or the one the output's extension says.
enum class JoinContainer { Mp4, ByExtension };

struct JoinRequest {
  std::string joiner;                 // the recorder program
  std::vector<std::string> segments;  // in recording order; those that exist are joined
  std::vector<int> lengthsMs;         // what each segment recorded (see SegmentListText)
  std::vector<int> headsMs;           // what each segment holds before it began (see there)
  std::string output;                 // the file the teacher asked for
  JoinContainer container = JoinContainer::Mp4;
  DWORD stallMs = 20000;              // the join fails after this long without progress
  // Every text of the joining child (progress chunks, the reader's own texts).
  std::function<void(const std::string&)> onText;
  // A chunk showed progress ("frame=").
  std::function<void()> onProgress;
  // How long since the last progress, in ms (the caller's stamp).
  std::function<DWORD()> msSinceProgress;
};

// 0, 10 (no segment), 11 (no list file), 12 (stalled), 13 (failed, no output, or the joiner's
// last status counted no picture). The segments are deleted after a success and moved into the
// output's folder otherwise; the list file is deleted in every case.
int JoinSegments(const JoinRequest& request);
