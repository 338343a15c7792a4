#include "courseware/MSEXCELApplication.h"

#include "core/Log.h"

void CMSEXCELApplication::Prepare() { PrepareConverted(); }

void CMSEXCELApplication::SetExeName() { ClearExeName(); }

BOOL CMSEXCELApplication::DoOpen() {
  LogInfo("主程序  ：开始以 LibreOffice Calc 打开表格");
  const BOOL started = OpenConverted(DocumentKind::Sheet);
  if (!started) Log(kLogError, "打开LibreOffice Calc：无法开始转换");
  return started;
}

void CMSEXCELApplication::DoClose() { CloseConverted(); }
