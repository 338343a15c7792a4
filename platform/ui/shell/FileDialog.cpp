#include "platform/ui/shell/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include <cctype>

#include "platform/base/AsciiCase.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/ModalLoop.h"
#include "platform/ui/impl/WndState.h"
#include "platform/ui/impl/WndWidget.h"

namespace {

platform::ui::FileDialogAnswer& Answer() {
  static platform::ui::FileDialogAnswer answer;
  return answer;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool WildcardMatch(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') return WildcardMatch(pattern + 1, name) || (*name && WildcardMatch(pattern, name + 1));
  if (*name == '\0') return false;
  if (*pattern != '?' && AsciiLower(*pattern) != AsciiLower(*name)) return false;
  return WildcardMatch(pattern + 1, name + 1);
}

struct DialogForm {
  bool open = true;
  std::string defaultExt;
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty()) lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A saved name without an extension gets the default one, as the caller expects its files.
std::string WithDefaultExt(std::string path, const std::string& ext) {
  if (ext.empty()) return path;
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += "." + ext;
  return path;
}

std::vector<std::string> RunDialog(HWND owner, const std::vector<FileDialogFilter>& filters, const std::string& start,
                                   DWORD flags, const DialogForm& form) {
  ASSERT_UI_THREAD();
  const bool multi = form.open && (flags & OFN_ALLOWMULTISELECT);
  if (Answer()) {
    const auto answer = Answer()(filters);
    if (!answer) return {};
    if (multi) return SplitLines(*answer);
    if (answer->empty()) return {};
    return {form.open ? *answer : WithDefaultExt(*answer, form.defaultExt)};
  }
  QWidget* parent = nullptr;
  if (platform::ui::detail::WndState* state = platform::ui::detail::StateOf(owner)) parent = state->widget.data();
  QStringList names;
  for (const auto& filter : filters) {
    QStringList patterns;
    for (const auto& pattern : filter.patterns) patterns << QString::fromStdString(AnyCasePattern(pattern));
    // The toolkit shows what stands in brackets as the patterns: the name keeps its own text.
    names << QString::fromStdString(filter.name) + " (" + patterns.join(' ') + ")";
  }
  QFileDialog dialog(parent, QString(), start.empty() ? QDir::homePath() : QString::fromStdString(start));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  if (form.open) {
    dialog.setFileMode(multi ? QFileDialog::ExistingFiles
                             : (flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
  } else {
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!form.defaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(form.defaultExt));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (flags & OFN_OVERWRITEPROMPT) == 0);
  }
  if (!names.isEmpty()) dialog.setNameFilters(names);
  const bool disable = owner && ::IsWindowEnabled(owner);
  if (disable) ::EnableWindow(owner, FALSE);
  int result = QDialog::Rejected;
  {
    platform::ui::detail::ModalSection counted;
    result = dialog.exec();
  }
  if (disable) ::EnableWindow(owner, TRUE);
  if (result != QDialog::Accepted) return {};
  std::vector<std::string> paths;
  for (const QString& file : dialog.selectedFiles()) paths.push_back(QDir::toNativeSeparators(file).toStdString());
  if (!multi && paths.size() > 1) paths.resize(1);
  return paths;
}

}  // namespace

std::vector<FileDialogFilter> ParseFileDialogFilter(const std::string& filter) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto bar = filter.find('|', start);
    fields.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<FileDialogFilter> filters;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    if (fields[i].empty()) break;  // "||" ends the list
    FileDialogFilter entry{fields[i], {}};
    std::size_t from = 0;
    const std::string& list = fields[i + 1];
    for (;;) {
      const auto semi = list.find(';', from);
      const std::string pattern = Trim(list.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
      if (!pattern.empty()) entry.patterns.push_back(pattern);
      if (semi == std::string::npos) break;
      from = semi + 1;
    }
    if (!entry.patterns.empty()) filters.push_back(std::move(entry));
  }
  return filters;
}

std::string AnyCasePattern(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      out += '[';
      out += static_cast<char>(std::tolower(u));
      out += static_cast<char>(std::toupper(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

bool MatchesFileDialogFilter(const FileDialogFilter& filter, const std::string& name) {
  for (const auto& pattern : filter.patterns) {
    if (WildcardMatch(pattern.c_str(), name.c_str())) return true;
  }
  return false;
}

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_open(openFileDialog),
      m_defaultExt(defaultExt ? defaultExt : ""),
      m_flags(flags),
      m_start(fileName ? fileName : ""),
      m_filters(ParseFileDialogFilter(filter ? filter : "")),
      m_parent(parent) {}

INT_PTR CFileDialog::DoModal() {
  m_paths = RunDialog(m_parent ? m_parent->m_hWnd : nullptr, m_filters, m_start, m_flags,
                      DialogForm{m_open != FALSE, m_defaultExt});
  return m_paths.empty() ? IDCANCEL : IDOK;
}

std::string CFileDialog::GetFileName() const {
  const std::string path = GetPathName();
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> GetOpenFileName(HWND owner, const std::string& filter, DWORD flags) {
  auto paths = RunDialog(owner, ParseFileDialogFilter(filter), {}, flags & ~OFN_ALLOWMULTISELECT, DialogForm{});
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

namespace platform::ui {

void SetFileDialogAnswer(FileDialogAnswer answer) { Answer() = std::move(answer); }

}  // namespace platform::ui
