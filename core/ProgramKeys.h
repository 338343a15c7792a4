// The keys of the main program with what each does: the system-wide hot keys its main window
// holds, and the keys it takes while the pointer is over the picture. The main window registers
// and answers its keys from this table, and the help pages list it (written at build time), so
// that the two cannot disagree. Plain data; any thread.
#pragma once

#include <span>

#include "platform/base/WinTypes.h"

enum class KeyAction {
  StartRecording,        // start unless already recording
  PauseResumeRecording,  // pause, resume, or start when idle
  StopRecording,
  LeaveDesktopMode,
  HidePanels,   // hide or show the tool bars and panels around the picture
  ShowVersion,
  Reserved,     // held so that no other program takes it; does nothing
  PanLeft,
  PanRight,
  PanUp,
  PanDown,
  ZoomIn,
  ZoomOut,
  RotateLeft,
  RotateRight,
  DeleteSelection,
  ClearSelection,
};

// Where a key works.
enum class KeyScope {
  Anywhere,      // a system-wide hot key: whichever program has the focus
  OverPicture,   // in the main window, the pointer over the picture
  InMainWindow,  // in the main window, wherever the pointer is
};

struct ProgramKey {
  int hotKeyId;      // the id it is registered under; 0 for a key of the main window
  UINT modifiers;    // MOD_CONTROL or 0; a key of the main window without it works with or without Ctrl
  int virtualKey;
  const char* name;  // as the keyboard shows it, the same in every language
  KeyScope scope;
  KeyAction action;
};

// Every key, in the order the help lists them; keys of one action follow each other.
std::span<const ProgramKey> ProgramKeys();

// The action in a few words, in English or Chinese, as the help pages and the desktop's list
// of shortcuts show it; nullptr for an action without words.
const char* KeyActionText(KeyAction action, bool english);

// The action of a hot key id, nullptr for an id that is not one of them.
const ProgramKey* ProgramHotKey(int hotKeyId);

// The main window's key (not a hot key) for this virtual key with Ctrl down or not; nullptr
// when the main window does not take it.
const ProgramKey* ProgramWindowKey(int virtualKey, bool ctrlDown);
