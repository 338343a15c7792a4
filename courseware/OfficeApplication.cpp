#include "courseware/OfficeApplication.h"

#include <cstdio>
#include <vector>

#include "courseware/CoursewareHost.h"
#include "courseware/CoursewareSetup.h"
#include "courseware/MSDOCApplication.h"
#include "courseware/MSEXCELApplication.h"
#include "courseware/OfficeProcesses.h"
#include "courseware/PDFApplication.h"
#include "courseware/PPTApplication.h"
#include "platform/base/AsciiCase.h"
#include "platform/office/OfficeInstall.h"
#include "skin/SkinText.h"

namespace office = platform::office;

COfficeApplication::~COfficeApplication() {
  if (m_view && m_view->m_hWnd) m_view->DestroyWindow();
}

BOOL COfficeApplication::Open(const std::string& path, HWND host, std::string& errorText) {
  if (!host) return FALSE;
  m_documentPath = path;
  std::string slashed = path;
  for (char& c : slashed) c = c == '\\' ? '/' : c;
  const auto slash = slashed.rfind('/');
  m_fileName = slash == std::string::npos ? slashed : slashed.substr(slash + 1);
  m_hostWnd = host;
  m_errorText.clear();
  Prepare();
  m_opened = DoOpen();
  if (!m_opened) errorText = m_errorText;
  return m_opened;
}

std::string COfficeApplication::Close() {
  DoClose();
  return m_exeName;
}

void COfficeApplication::Resize() {
  CWnd* host = CWnd::FromHandle(m_hostWnd);
  if (!m_view || !m_view->m_hWnd || !host) return;
  CRect client;
  host->GetClientRect(&client);
  m_view->MoveWindow(&client, TRUE);
}

void COfficeApplication::DoPageUp() {
  if (m_view && m_view->m_hWnd) m_view->PageUp();
}

void COfficeApplication::DoPageDown() {
  if (m_view && m_view->m_hWnd) m_view->PageDown();
}

void COfficeApplication::PrepareConverted() {
  m_versionText = GetFileVersionText(m_programPath);
  SetExeName();
}

void COfficeApplication::ClearExeName() {
  m_exeName.clear();
  m_isWps = FALSE;
}

BOOL COfficeApplication::CreateView(DocumentKind kind) {
  CWnd* host = CWnd::FromHandle(m_hostWnd);
  if (!host) return FALSE;
  CRect client;
  host->GetClientRect(&client);
  m_view = std::make_unique<CDocumentView>();
  m_view->SetKind(kind);
  if (!m_view->Create(host, client, kViewId)) {
    m_view.reset();
    return FALSE;
  }
  return TRUE;
}

BOOL COfficeApplication::OpenConverted(DocumentKind kind) {
  // One conversion at a time: the last one, if it still runs, is asked to end and waited for
  // (at most its grace time), never left to run beside the new one.
  CoursewareSetup::Get().CancelAllConversions();
  CoursewareSetup::Get().JoinConversions();
  if (!CreateView(kind)) return FALSE;
  return m_view->OpenOffice(m_documentPath);
}

void COfficeApplication::CloseConverted() {
  m_exeName.clear();
  if (m_view && m_view->IsConverting()) {
    // The conversion goes on for now: the view's time-out ends it (WM_OFFICE_CLOSE_TIMEOUT).
    m_view->ReleaseConversion();
    m_exeName = "soffice";
    courseware::OfficeDialogCloserThread({m_hostWnd, m_exeName, 2000}).detach();
  }
  if (m_view && m_view->m_hWnd) m_view->DestroyWindow();
  m_view.reset();
}

namespace {

std::string MissingText(office::OfficeComponent component) {
  const std::string format =
      CoursewareText("str_err_no_wps_office", "%s is not installed on this computer, so this courseware cannot be opened.");
  std::vector<char> text(format.size() + 64);
  std::snprintf(text.data(), text.size(), format.c_str(), std::string(office::ComponentName(component)).c_str());
  return text.data();
}

}  // namespace

COfficeApplication* CreateOfficeApplication(const std::string& path, std::string& errorText) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return nullptr;
  const std::string ext = AsciiLower(path.substr(dot));
  CoursewareSetup& setup = CoursewareSetup::Get();
  const auto install = setup.Install();
  const std::string program = install ? install->soffice.string() : std::string();
  const auto need = [&](office::OfficeComponent component) {
    if (setup.HasComponent(component)) return true;
    errorText = MissingText(component);
    return false;
  };
  if (ext == ".ppt" || ext == ".pptx" || ext == ".dps") {
    return need(office::OfficeComponent::Impress) ? new CPPTApplication("", 0) : nullptr;
  }
  // "Word.Application" stands for Writer, "EXCEL.Application" for Calc; there is no WPS here.
  if (ext == ".doc" || ext == ".docx" || ext == ".wps") {
    return need(office::OfficeComponent::Writer) ? new CMSDOCApplication(program, 0) : nullptr;
  }
  if (ext == ".xls" || ext == ".xlsx" || ext == ".et") {
    return need(office::OfficeComponent::Calc) ? new CMSEXCELApplication(program, 0) : nullptr;
  }
  if (ext == ".pdf") {
    if (IsPdfViewerInstalled()) return new CPDFApplication("", 0);
    errorText = CoursewareText("str_err_no_install_pdf", " PDF component is not installed successfully!");
    return nullptr;
  }
  return nullptr;
}

void NormalizeVersionText(std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  char out[64];
  const auto number = [&](std::size_t i) { return std::atoi(parts[i].c_str()); };
  if (parts.size() == 4) {
    std::snprintf(out, sizeof out, "%02d.%02d.%02d.%d", number(0), number(1), number(2), number(3));
  } else if (parts.size() == 3) {
    std::snprintf(out, sizeof out, "%02d.%02d.%02d", number(0), number(1), number(2));
  } else {
    out[0] = '\0';
  }
  text = out;
}

std::string VersionFromInstallPath(const std::string& path) {
  std::string p = path;
  for (char& c : p) c = c == '\\' ? '/' : c;
  auto slash = p.rfind('/');
  if (slash == std::string::npos) return {};
  p.resize(slash);
  slash = p.rfind('/');
  if (slash == std::string::npos) return {};
  std::string folder = p.substr(slash + 1);
  const auto dot = folder.rfind('.');
  if (dot == std::string::npos) return {};
  folder.resize(dot);
  if (folder.size() <= 5) folder = "0" + folder;
  return folder;
}

std::string GetFileVersionText(const std::string& exePath) {
  if (exePath.empty()) return {};
  const auto install = CoursewareSetup::Get().Install();
  if (!install || install->soffice.string() != exePath) return {};
  std::string version = office::OfficeVersion(*install);
  NormalizeVersionText(version);
  return version;
}

int CompareVersionText(const std::string& a, const std::string& b) {
  const std::string la = AsciiLower(a), lb = AsciiLower(b);
  return la.compare(lb) < 0 ? -1 : (la == lb ? 0 : 1);
}
