// What the timeline (ruler, tracks, edit history) asks of the advanced editor page that holds
// it. The editor page implements it; the timeline never includes the page itself.
// Thread: the UI thread.
#pragma once

class EditorPage {
 public:
  virtual ~EditorPage() = default;

  // The preview plays, the timeline or a single file.
  virtual bool IsPreviewPlaying() = 0;
  virtual void PausePreview() = 0;
  // Plays the timeline from the ruler's play position.
  virtual void PlayFromPlayHead() = 0;
  // Shows the timeline at ms; a preview that does not hold the timeline loads it first and
  // stays paused.
  virtual void SeekPreview(int ms) = 0;
  // Rebuilds and resumes a playing timeline preview after a change of the timeline.
  virtual void ReloadPreview() = 0;
  // Ends a running voice-over recording; nothing when none runs.
  virtual void EndVoiceOver() = 0;
};
