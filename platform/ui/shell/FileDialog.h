// The file-open and file-save dialogs: the toolkit's own file dialog, modal over its owner,
// with the filters of a "Name|*.a;*.b||" text. The open form may take several files; the save
// form adds the default extension to a name without one and asks before replacing a file. Patterns match names in any letter case (DECK.PPTX is a *.pptx).
// Thread: the UI thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class CWnd;

inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;

struct FileDialogFilter {
  std::string name;                   // "PowerPoint Files (*.ppt;*.pptx)"
  std::vector<std::string> patterns;  // "*.ppt", "*.pptx"
};

// The pairs of a filter text; an empty or broken text gives none.
std::vector<FileDialogFilter> ParseFileDialogFilter(const std::string& filter);
// A pattern that matches in any letter case: "*.pptx" becomes "*.[pP][pP][tT][xX]".
std::string AnyCasePattern(const std::string& pattern);
// True when `name` matches one of the filter's patterns ("*" and "?" only), in any case.
bool MatchesFileDialogFilter(const FileDialogFilter& filter, const std::string& name);

class CFileDialog {
 public:
  CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY, const char* filter = nullptr, CWnd* parent = nullptr);

  // IDOK with a chosen file, IDCANCEL otherwise.
  INT_PTR DoModal();
  // The (first) chosen file.
  std::string GetPathName() const { return m_paths.empty() ? std::string() : m_paths.front(); }
  // Every chosen file, in the order the dialog gave them.
  const std::vector<std::string>& GetPathNames() const { return m_paths; }
  std::string GetFileName() const;
  const std::vector<FileDialogFilter>& GetFilters() const { return m_filters; }
  DWORD GetFlags() const { return m_flags; }

 private:
  BOOL m_open;
  std::string m_defaultExt;
  DWORD m_flags;
  std::string m_start;
  std::vector<FileDialogFilter> m_filters;
  CWnd* m_parent;
  std::vector<std::string> m_paths;
};

// The Windows-style call over the same dialog: the chosen path, or nothing.
std::optional<std::string> GetOpenFileName(HWND owner, const std::string& filter, DWORD flags = OFN_FILEMUSTEXIST);

namespace platform::ui {

// Answers the file dialog instead of showing it while set (tests): it gets the dialog's
// filters and returns the chosen path, or nothing for Cancel; a dialog that takes several
// files reads the answer's lines as its files. An empty function brings the dialog back.
using FileDialogAnswer = std::function<std::optional<std::string>(const std::vector<FileDialogFilter>& filters)>;
void SetFileDialogAnswer(FileDialogAnswer answer);

}  // namespace platform::ui
