#include "core/ProgramKeys.h"

#include "platform/ui/input/HotKey.h"
#include "platform/ui/input/VirtualKeys.h"

namespace {

constexpr int kVkOemMinus = 0xBD;
using A = KeyAction;
using S = KeyScope;

// Each hot key comes bare and with Ctrl, both doing the same.
constexpr ProgramKey kKeys[] = {
    {1, 0, VK_F7, "F7", S::Anywhere, A::StartRecording},
    {17, MOD_CONTROL, VK_F7, "Ctrl+F7", S::Anywhere, A::StartRecording},
    {4, 0, VK_F8, "F8", S::Anywhere, A::PauseResumeRecording},
    {20, MOD_CONTROL, VK_F8, "Ctrl+F8", S::Anywhere, A::PauseResumeRecording},
    {2, 0, VK_F9, "F9", S::Anywhere, A::StopRecording},
    {18, MOD_CONTROL, VK_F9, "Ctrl+F9", S::Anywhere, A::StopRecording},
    {16, 0, VK_F10, "F10", S::Anywhere, A::LeaveDesktopMode},
    {32, MOD_CONTROL, VK_F10, "Ctrl+F10", S::Anywhere, A::LeaveDesktopMode},
    {5, 0, VK_F12, "F12", S::Anywhere, A::HidePanels},
    {21, MOD_CONTROL, VK_F12, "Ctrl+F12", S::Anywhere, A::HidePanels},
    {6, 0, VK_F11, "F11", S::Anywhere, A::ShowVersion},
    {22, MOD_CONTROL, VK_F11, "Ctrl+F11", S::Anywhere, A::ShowVersion},
    {33, 0, VK_F6, "F6", S::Anywhere, A::Reserved},
    {0, 0, VK_LEFT, "←", S::OverPicture, A::PanLeft},
    {0, 0, VK_RIGHT, "→", S::OverPicture, A::PanRight},
    {0, 0, VK_UP, "↑", S::OverPicture, A::PanUp},
    {0, 0, VK_DOWN, "↓", S::OverPicture, A::PanDown},
    {0, 0, VK_OEM_PLUS, "+", S::OverPicture, A::ZoomIn},
    {0, 0, VK_ADD, "Num +", S::OverPicture, A::ZoomIn},
    {0, 0, kVkOemMinus, "-", S::OverPicture, A::ZoomOut},
    {0, 0, VK_SUBTRACT, "Num -", S::OverPicture, A::ZoomOut},
    {0, MOD_CONTROL, 'L', "Ctrl+L", S::InMainWindow, A::RotateLeft},
    {0, MOD_CONTROL, 'R', "Ctrl+R", S::InMainWindow, A::RotateRight},
    {0, 0, VK_DELETE, "Delete", S::OverPicture, A::DeleteSelection},
    {0, 0, VK_ESCAPE, "Esc", S::OverPicture, A::ClearSelection},
};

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

const char* KeyActionText(KeyAction action, bool english) {
  for (const ActionText& text : kActions) {
    if (text.action == action) return english ? text.english : text.chinese;
  }
  return nullptr;
}

std::span<const ProgramKey> ProgramKeys() { return kKeys; }

const ProgramKey* ProgramHotKey(int hotKeyId) {
  if (hotKeyId == 0) return nullptr;
  for (const ProgramKey& key : kKeys) {
    if (key.hotKeyId == hotKeyId) return &key;
  }
  return nullptr;
}

const ProgramKey* ProgramWindowKey(int virtualKey, bool ctrlDown) {
  for (const ProgramKey& key : kKeys) {
    if (key.hotKeyId != 0 || key.virtualKey != virtualKey) continue;
    if ((key.modifiers & MOD_CONTROL) && !ctrlDown) continue;
    return &key;
  }
  return nullptr;
}
