// The clipboard over QClipboard, and the registry of format names.
#include "platform/base/AsciiCase.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/impl/ClipboardMime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/Utf.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/Wnd.h"

namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kRegisteredCount = 0x4000;

// Thread: any (locked).
class FormatNames {
 public:
  static FormatNames& Instance() {
    static FormatNames* names = new FormatNames;  // lives to the end of the process
    return *names;
  }

  UINT Register(std::string_view name) {
    std::lock_guard guard(m_lock);
    const std::string folded = AsciiLower(name);
    if (const auto found = m_byName.find(folded); found != m_byName.end()) return found->second;
    // FNV-1a over the folded name picks the id, so it does not depend on which process
    // registers first; only a clash inside this process moves a name on.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : folded) hash = (hash ^ c) * 16777619u;
    UINT id = kFirstRegistered + hash % kRegisteredCount;
    while (m_byId.count(id)) id = kFirstRegistered + (id - kFirstRegistered + 1) % kRegisteredCount;
    m_byName.emplace(folded, id);
    m_byId.emplace(id, Entry{std::string(name), folded});
    return id;
  }

  // The name as first registered, and the folded one; false for an unknown id.
  bool Lookup(UINT id, std::string* name, std::string* folded) {
    std::lock_guard guard(m_lock);
    const auto found = m_byId.find(id);
    if (found == m_byId.end()) return false;
    if (name) *name = found->second.name;
    if (folded) *folded = found->second.folded;
    return true;
  }

 private:
  struct Entry {
    std::string name;
    std::string folded;
  };
  std::mutex m_lock;
  // Guarded by m_lock:
  std::map<std::string, UINT, std::less<>> m_byName;
  std::map<UINT, Entry> m_byId;
};

const QString kTextMime = QStringLiteral("text/plain");
const QString kFilesMime = QStringLiteral("text/uri-list");

QString MimeOfRegistered(UINT format) { return platform::ui::detail::MimeOfRegisteredFormat(format); }

// The open clipboard of this process. UI thread only.
struct OpenState {
  bool open = false;
  HWND opener = nullptr;
  HWND owner = nullptr;
  // What is put in while open, shown on the desktop's clipboard at the closing; null until
  // the first change.
  std::unique_ptr<QMimeData> pending;
};

OpenState& State() {
  static OpenState state;
  return state;
}

QClipboard* DesktopClipboard() {
  if (!platform::ui::IsUiThread() || !QGuiApplication::instance()) return nullptr;
  return QGuiApplication::clipboard();
}

// What the clipboard holds as this process sees it: the pending content while open.
const QMimeData* Current() {
  if (State().open && State().pending) return State().pending.get();
  QClipboard* clipboard = DesktopClipboard();
  return clipboard ? clipboard->mimeData() : nullptr;
}

// Starts the pending content from what the clipboard holds, so that data put in without
// emptying first is added to it.
QMimeData* Pending() {
  OpenState& state = State();
  if (!state.pending) {
    state.pending = std::make_unique<QMimeData>();
    if (QClipboard* clipboard = DesktopClipboard()) {
      if (const QMimeData* now = clipboard->mimeData()) {
        for (const QString& format : now->formats()) state.pending->setData(format, now->data(format));
      }
    }
  }
  return state.pending.get();
}

bool IsText(UINT format) { return format == CF_UNICODETEXT || format == CF_TEXT; }

}  // namespace

namespace platform::ui::detail {

// Everything outside [a-z0-9._-] of the folded name is percent-encoded, so any name makes a
// valid type.
QString MimeOfRegisteredFormat(UINT format) {
  std::string folded;
  if (!FormatNames::Instance().Lookup(format, nullptr, &folded)) return QString();
  const QByteArray encoded = QByteArray::fromStdString(folded).toPercentEncoding("._-");
  return QStringLiteral("application/x-velmar-format.") + QString::fromLatin1(encoded).toLower();
}

}  // namespace platform::ui::detail

UINT RegisterClipboardFormat(const char* name) {
  if (!name || !*name) return 0;
  return FormatNames::Instance().Register(name);
}

int GetClipboardFormatName(UINT format, char* buffer, int size) {
  std::string name;
  if (!buffer || size <= 0 || !FormatNames::Instance().Lookup(format, &name, nullptr)) return 0;
  const std::string_view fitted = platform::Utf8Prefix(name, static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, fitted.data(), fitted.size());
  buffer[fitted.size()] = '\0';
  return static_cast<int>(fitted.size());
}

BOOL OpenClipboard(HWND owner) {
  OpenState& state = State();
  if (!DesktopClipboard() || (owner && !IsWindow(owner))) return FALSE;
  if (state.open) return state.opener == owner ? TRUE : FALSE;
  state.open = true;
  state.opener = owner;
  state.pending.reset();
  return TRUE;
}

BOOL CloseClipboard() {
  OpenState& state = State();
  if (!state.open) return FALSE;
  state.open = false;
  if (state.pending) {
    if (QClipboard* clipboard = DesktopClipboard()) clipboard->setMimeData(state.pending.release());
  }
  state.pending.reset();
  return TRUE;
}

BOOL EmptyClipboard() {
  OpenState& state = State();
  if (!state.open) return FALSE;
  state.pending = std::make_unique<QMimeData>();
  state.owner = state.opener;
  return TRUE;
}

HWND GetClipboardOwner() { return IsWindow(State().owner) ? State().owner : nullptr; }

BOOL SetClipboardData(UINT format, const std::string& data) {
  if (!State().open) return FALSE;
  if (IsText(format)) {
    Pending()->setText(QString::fromStdString(data));
    return TRUE;
  }
  const QString mime = MimeOfRegistered(format);
  if (mime.isEmpty()) return FALSE;
  Pending()->setData(mime, QByteArray::fromStdString(data));
  return TRUE;
}

BOOL SetClipboardFiles(const std::vector<std::filesystem::path>& files) {
  if (!State().open) return FALSE;
  QList<QUrl> urls;
  for (const auto& file : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
  Pending()->setUrls(urls);
  return TRUE;
}

std::optional<std::string> GetClipboardData(UINT format) {
  if (!State().open) return std::nullopt;
  const QMimeData* data = Current();
  if (!data) return std::nullopt;
  if (IsText(format)) {
    if (!data->hasFormat(kTextMime)) return std::nullopt;
    return data->text().toStdString();
  }
  const QString mime = MimeOfRegistered(format);
  if (mime.isEmpty() || !data->hasFormat(mime)) return std::nullopt;
  return data->data(mime).toStdString();
}

std::optional<std::vector<std::filesystem::path>> GetClipboardFiles() {
  if (!State().open) return std::nullopt;
  const QMimeData* data = Current();
  if (!data || !data->hasFormat(kFilesMime)) return std::nullopt;
  std::vector<std::filesystem::path> files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
  }
  if (files.empty()) return std::nullopt;
  return files;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  const QMimeData* data = Current();
  if (!data) return FALSE;
  if (IsText(format)) return data->hasFormat(kTextMime) ? TRUE : FALSE;
  if (format == CF_HDROP) return data->hasFormat(kFilesMime) ? TRUE : FALSE;
  const QString mime = MimeOfRegistered(format);
  return !mime.isEmpty() && data->hasFormat(mime) ? TRUE : FALSE;
}
