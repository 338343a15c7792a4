// What the courseware asks of the application: the skin, the error box, the shell, the right
// panel's mouse tool and the bottom bar's warnings. Thread: the application thread.
#pragma once

#include "courseware/CoursewareHost.h"

class CAppCoursewareHost : public CoursewareHost {
 public:
  ZBSkinLoader* GetSkin() override;
  void ShowError(const std::string& text) override;
  void ShellOpen(const std::string& path) override;
  void SelectMouseTool() override;
  void AddWarning(const std::string& key) override;
};
