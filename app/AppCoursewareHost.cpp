#include "app/AppCoursewareHost.h"

#include "app/VelmarWeiKeApp.h"
#include "core/ShellOpen.h"
#include "mainwnd/CenterPane.h"
#include "mainwnd/MainFrame.h"

namespace {

// The presentation warning's place in the bottom bar's ticker.
constexpr int kSlowOpenWarning = 2;

}  // namespace

ZBSkinLoader* CAppCoursewareHost::GetSkin() {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  return app ? app->GetSkinLoader() : nullptr;
}

void CAppCoursewareHost::ShowError(const std::string& text) {
  if (CVelmarWeiKeApp* app = GetVelmarWeiKeApp()) app->ShowError(text);
}

void CAppCoursewareHost::ShellOpen(const std::string& path) { ::ShellOpen(path, ""); }

void CAppCoursewareHost::SelectMouseTool() {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
  if (frame) frame->GetCenterPane().m_rightWnd.OnToolMouse();
}

void CAppCoursewareHost::AddWarning(const std::string& key) {
  if (CVelmarWeiKeApp* app = GetVelmarWeiKeApp()) app->SetWarning(kSlowOpenWarning, app->GetSkinText(key));
}
