// What the advanced editor page asks of the rest of the program: the program's boxes, the
// modal counter, the microphone choice, the main window's part in leaving the page, and the
// preview surface (the document camera's view class, which lives above the editor). The
// application implements it and registers it; tests register a stand-in.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>

#include "platform/base/WinTypes.h"

class CWnd;

// The preview surface of the editor page and its one picture.
class EditorPreview {
 public:
  virtual ~EditorPreview() = default;
  virtual CWnd* Window() = 0;
  // Something is open: the timeline or a single file.
  virtual bool IsOpen() = 0;
  virtual bool HoldsTimeline() = 0;
  virtual bool IsPaused() = 0;
  virtual bool HasEngine() = 0;
  // Composes the timeline and plays it from startMs; false leaves nothing open.
  virtual bool OpenTimeline(int startMs, bool withAudio) = 0;
  // Resumes a paused picture, first moving to seekMs when that is not negative.
  virtual void Resume(int seekMs) = 0;
  // Pauses the engine and forgets a pending seek.
  virtual void PauseEngine() = 0;
  // Stops the engine when the page is left; the view parks its render window.
  virtual void StopEngine() = 0;
  virtual void Close() = 0;
  virtual void SeekTo(int ms) = 0;
  // The engine's total length and position in ms; false while nothing is open.
  virtual bool ReadTimes(int& positionMs, int& totalMs) = 0;
  // A video (paused at its start), a picture or a sound.
  virtual void OpenFile(const std::string& path) = 0;
};

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  virtual void ShowError(const std::string& text) = 0;
  virtual void ShowInfo(const std::string& text) = 0;
  // The program's message box with the MB_ type; the button pressed.
  virtual int ShowMessageBox(UINT type, const std::string& text) = 0;
  // Above 0 while a modal dialog is open over the main window: key commands wait.
  virtual int& ModalCount() = 0;
  // The recording microphone's capture name; empty when there is none.
  virtual std::string ChooseMicrophone() = 0;
  // Stops showing the editing area and goes back to the work mode it was opened from.
  virtual void LeaveEditingArea() = 0;
  // The simple-edit page in front of the other editing pages.
  virtual void ShowSimpleEditPage() = 0;
  // The preview surface as a child of `parent`; files dropped on it go to `editor`.
  virtual std::unique_ptr<EditorPreview> CreatePreview(CWnd* parent, CWnd* editor, UINT id) = 0;
};

EditorHost* GetEditorHost();
void SetEditorHost(EditorHost* host);

// Raises the host's modal counter for its lifetime (nothing without a host).
class EditorModalScope {
 public:
  EditorModalScope();
  ~EditorModalScope();
  EditorModalScope(const EditorModalScope&) = delete;
  EditorModalScope& operator=(const EditorModalScope&) = delete;

 private:
  EditorHost* m_host;
};
