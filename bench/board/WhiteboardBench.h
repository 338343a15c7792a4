// The whiteboard rows of bench_board_canvas: a four-pane page filling a 1920x1080 screen,
// (a) its repaint with background pattern 4 beside pattern 0, (b) a pen tablet's samples
// into pane (0, 0), whose canvas holds the 300-object scene, beside the mouse drawing the
// same stroke on the same canvas. Both run in a child process (`--side whiteboard <folder>`)
// on the X server of the caller.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

// The child: measures and prints one line of numbers. 0 when it ran.
int RunWhiteboardSide(const std::filesystem::path& folder);
// The parent: the child without and with xcompmgr, and the rows printed. 0 when all ran.
int RunWhiteboardRows(const std::string& self, const std::filesystem::path& folder);

}  // namespace bench
