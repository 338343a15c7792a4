#include "courseware/MSDOCApplication.h"

#include "core/Log.h"

void CMSDOCApplication::Prepare() { PrepareConverted(); }

void CMSDOCApplication::SetExeName() { ClearExeName(); }

BOOL CMSDOCApplication::DoOpen() {
  LogInfo("主程序  ：开始以 LibreOffice Writer 打开文档");
  const BOOL started = OpenConverted(DocumentKind::Text);
  if (!started) Log(kLogError, "打开LibreOffice Writer：无法开始转换");
  return started;
}

void CMSDOCApplication::DoClose() { CloseConverted(); }
