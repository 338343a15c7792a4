// What the advanced editor asks of the application: its boxes and modal counter, the
// recording microphone, the main frame's part in leaving the editor, and the preview surface
// (the document camera's view class in its editor role). It also makes the editor page for
// the editing area. Thread: the application thread.
#pragma once

#include "editor/EditorHost.h"

class CAppEditorHost : public EditorHost {
 public:
  void ShowError(const std::string& text) override;
  void ShowInfo(const std::string& text) override;
  int ShowMessageBox(UINT type, const std::string& text) override;
  int& ModalCount() override;
  std::string ChooseMicrophone() override;
  void LeaveEditingArea() override;
  void ShowSimpleEditPage() override;
  std::unique_ptr<EditorPreview> CreatePreview(CWnd* parent, CWnd* editor, UINT id) override;

  // Registers this host and the editing area's factory of editor pages.
  void Install();
};
