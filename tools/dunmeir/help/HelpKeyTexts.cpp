#include "tools/dunmeir/help/HelpKeyTexts.h"

namespace {

struct ActionText {
  KeyAction action;
  const char* chinese;
  const char* english;
};

constexpr ActionText kActions[] = {
    {KeyAction::StartRecording, "开始录制（正在录制时不起作用）", "Start recording (does nothing while recording)"},
    {KeyAction::PauseResumeRecording, "暂停或继续录制；未录制时开始录制", "Pause or resume recording; start when not recording"},
    {KeyAction::StopRecording, "停止录制", "Stop recording"},
    {KeyAction::LeaveDesktopMode, "退出桌面模式，回到主界面", "Leave desktop mode and return to the main window"},
    {KeyAction::HidePanels, "隐藏或显示画面周围的工具栏（展台、白板、课件模式）",
     "Hide or show the tool bars around the picture (camera, whiteboard and courseware modes)"},
    {KeyAction::ShowVersion, "显示软件版本", "Show the program's version"},
    {KeyAction::Reserved, "由本软件占用，不执行操作", "Held by the program; does nothing"},
    {KeyAction::PanLeft, "画面左移", "Move the picture left"},
    {KeyAction::PanRight, "画面右移", "Move the picture right"},
    {KeyAction::PanUp, "画面上移", "Move the picture up"},
    {KeyAction::PanDown, "画面下移", "Move the picture down"},
    {KeyAction::ZoomIn, "放大画面", "Zoom in"},
    {KeyAction::ZoomOut, "缩小画面", "Zoom out"},
    {KeyAction::RotateLeft, "画面向左旋转（按住持续旋转）", "Turn the picture left (keeps turning while held)"},
    {KeyAction::RotateRight, "画面向右旋转（按住持续旋转）", "Turn the picture right (keeps turning while held)"},
    {KeyAction::DeleteSelection, "删除选中的标注", "Delete the selected drawings"},
    {KeyAction::ClearSelection, "取消选择", "Clear the selection"},
};

}  // namespace

const char* HelpKeyActionText(KeyAction action, HelpLanguage language) {
  for (const ActionText& text : kActions) {
    if (text.action == action) return language == HelpLanguage::English ? text.english : text.chinese;
  }
  return nullptr;
}

const char* HelpKeyScopeText(KeyScope scope, HelpLanguage language) {
  const bool english = language == HelpLanguage::English;
  switch (scope) {
    case KeyScope::Anywhere: return english ? "Anywhere, even when another program has the focus" : "任何时候（即使其他程序在前台）";
    case KeyScope::OverPicture: return english ? "Main window, pointer over the picture" : "主界面，鼠标在画面上";
    case KeyScope::InMainWindow: return english ? "Main window" : "主界面";
  }
  return "";
}
