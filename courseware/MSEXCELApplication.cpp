#include "courseware/MSEXCELApplication.h"

#include "core/Log.h"

void CMSEXCELApplication::Prepare() {
  m_versionText = GetFileVersionText(m_programPath);
  SetExeName();
}

void CMSEXCELApplication::SetExeName() {
  m_exeName.clear();
  m_isWps = FALSE;
}

BOOL CMSEXCELApplication::DoOpen() {
  LogInfo("主程序  ：开始以 LibreOffice Calc 打开表格");
  const BOOL started = OpenConverted(DocumentKind::Sheet);
  if (!started) Log(kLogError, "打开LibreOffice Calc：无法开始转换");
  return started;
}

void CMSEXCELApplication::DoClose() { CloseConverted(); }
