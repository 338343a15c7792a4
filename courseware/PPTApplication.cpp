#include "courseware/PPTApplication.h"

#include "core/Log.h"
#include "courseware/CoursewareHost.h"
#include "courseware/CoursewareSetup.h"

namespace {
int g_slowOpens = 0;  // UI thread only
}  // namespace

int CPPTApplication::SlowOpenCount() { return g_slowOpens; }
void CPPTApplication::ResetSlowOpenCount() { g_slowOpens = 0; }

void CPPTApplication::Prepare() { PrepareConverted(); }

void CPPTApplication::SetExeName() { ClearExeName(); }

BOOL CPPTApplication::DoOpen() {
  if (const auto install = CoursewareSetup::Get().Install()) {
    m_programPath = install->soffice.string();
    Prepare();
  }
  m_openStart = std::chrono::steady_clock::now();
  return OpenConverted(DocumentKind::Slides);
}

void CPPTApplication::OnOpenEnded(BOOL opened) {
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_openStart);
  LogInfo("主程序  ：打开课件:%s,用时：%d ms", m_documentPath.c_str(), static_cast<int>(spent.count()));
  if (!opened) return;
  g_slowOpens = spent.count() > kSlowOpenMs ? g_slowOpens + 1 : 0;
  if (g_slowOpens == kSlowOpensForWarning) {
    if (CoursewareHost* host = GetCoursewareHost()) host->AddWarning("str_msg_ppt_open_slow");
  }
}

void CPPTApplication::DoClose() { CloseConverted(); }
