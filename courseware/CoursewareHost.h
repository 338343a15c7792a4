// What the courseware asks of the program around it: the skin, the message box, the shell and
// the annotation tool of the right-hand panel. The application object implements it; tests
// set their own. Thread: the UI thread.
#pragma once

#include <string>

class ZBSkinLoader;

class CoursewareHost {
 public:
  virtual ~CoursewareHost() = default;
  virtual ZBSkinLoader* GetSkin() = 0;
  // The program's message box with an error text.
  virtual void ShowError(const std::string& text) = 0;
  // Hands a file to the program the desktop opens it with.
  virtual void ShellOpen(const std::string& path) = 0;
  // The annotation tool becomes the mouse (the right-hand panel's mouse button).
  virtual void SelectMouseTool() = 0;
  // Adds the warning of a skin text key to the bottom bar.
  virtual void AddWarning(const std::string& key) = 0;
};

// Null until the program sets one; the courseware then keeps quiet (no box, no shell).
void SetCoursewareHost(CoursewareHost* host);
CoursewareHost* GetCoursewareHost();
// The skin text of `key`, or `fallback` without a skin or key.
std::string CoursewareText(const char* key, const char* fallback);
