// What the recording windows (status window, finishing and prefix dialogs) ask of the
// application object: the skin, its error and message boxes and the stop of a recording as its
// owner (the bottom bar or the desktop dialog) does it. The application object registers
// itself; tests register a stand-in. Thread: the UI thread.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

class ZBSkinLoader;

class RecordWndHost {
 public:
  virtual ~RecordWndHost() = default;

  // Null while no skin is loaded.
  virtual ZBSkinLoader* GetSkinLoader() const = 0;
  // The skin text of a key; empty without a skin or text.
  virtual std::string GetSkinText(const std::string& key) = 0;
  // The program's error box.
  virtual void ShowError(const std::string& text) = 0;
  // The program's message box; the pressed button.
  virtual int ShowBox(UINT type, const std::string& text) = 0;
  // Stops the running recording the way its owner does: the desktop dialog's stop in desktop
  // mode, the bottom bar's otherwise.
  virtual void StopRecordingAsOwner() = 0;
  // Adds a warning of `type` to the bottom bar's ticker.
  virtual void AddWarning(int type, const std::string& text) = 0;
};

// The registered host; null while none is.
RecordWndHost* GetRecordWndHost();
void SetRecordWndHost(RecordWndHost* host);

// The skin text of a key through the registered host; empty without one.
std::string RecordSkinText(const std::string& key);
// The skin through the registered host; null without one or without a skin.
ZBSkinLoader* RecordSkin();

// Registers, once, the template `idd` of a recording dialog drawn wholly by its skin: `style`
// with OK and Cancel as hidden owner-drawn buttons, so Enter and Esc still reach the dialog.
UINT RegisterHiddenButtonsTemplate(UINT idd, DWORD style);
