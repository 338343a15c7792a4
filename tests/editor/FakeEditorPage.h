// An editor page that records what the timeline asks of it.
#pragma once

#include <string>
#include <vector>

#include "editor/EditorPage.h"

// Records pause, play, seek and reload requests in order as strings such as "seek 1500", counts
// voice-over ends apart, and clears the playing flag on a pause but does not set it on a play.
class FakeEditorPage : public EditorPage {
 public:
  bool IsPreviewPlaying() override { return playing; }
  void PausePreview() override {
    calls.push_back("pause");
    playing = false;
  }
  void PlayFromPlayHead() override { calls.push_back("play"); }
  void SeekPreview(int ms) override { calls.push_back("seek " + std::to_string(ms)); }
  void ReloadPreview() override { calls.push_back("reload"); }
  void EndVoiceOver() override { ++voiceOverEnds; }

  bool playing = false;
  int voiceOverEnds = 0;
  std::vector<std::string> calls;
};
