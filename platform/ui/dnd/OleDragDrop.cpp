// Drag and drop: the OLE vocabulary over the toolkit's drag objects and drop events.
#include "platform/ui/dnd/OleDragDrop.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstring>

#include "platform/base/Utf.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/dnd/DropFiles.h"
#include "platform/ui/dnd/GlobalMemory.h"
#include "platform/ui/impl/ClipboardMime.h"
#include "platform/ui/impl/WndState.h"
#include "platform/ui/impl/WndWidget.h"

using namespace platform::ui::detail;

namespace platform::ui::detail {

struct DropData {
  static const QMimeData* Of(const COleDataObject& object) { return static_cast<const QMimeData*>(object.m_data); }
};

}  // namespace platform::ui::detail

namespace {

// How long a finished drag keeps its data for a target that has not asked for it yet.
constexpr int kDropDataLifetimeMs = 60000;

HGLOBAL BlockOf(const void* bytes, std::size_t size) {
  const HGLOBAL block = GlobalAlloc(GHND, size);
  void* out = GlobalLock(block);
  if (!out) return nullptr;
  if (size) std::memcpy(out, bytes, size);
  GlobalUnlock(block);
  return block;
}

QByteArray BytesOf(HGLOBAL block) {
  const std::size_t size = GlobalSize(block);
  const void* bytes = GlobalLock(block);
  if (!bytes) return QByteArray();
  QByteArray copy(static_cast<const char*>(bytes), static_cast<qsizetype>(size));
  GlobalUnlock(block);
  return copy;
}

// UTF-16LE up to the first zero.
QString TextOfUtf16(const QByteArray& bytes) {
  std::u16string text;
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return QString::fromStdU16String(text);
}

// The entries of a "text/uri-list": one URI a line, lines starting with '#' are comments.
QList<QUrl> UrisOf(const QMimeData& mime) {
  QList<QUrl> uris;
  for (const QByteArray& line : mime.data(FilesMime()).split('\n')) {
    const QByteArray entry = line.trimmed();
    if (entry.isEmpty() || entry.startsWith('#')) continue;
    uris.push_back(QUrl::fromEncoded(entry));
  }
  return uris;
}

bool IsText(CLIPFORMAT format) { return format == CF_UNICODETEXT || format == CF_TEXT; }

QMimeData* MimeOf(const std::map<CLIPFORMAT, HGLOBAL>& blocks) {
  auto* mime = new QMimeData;  // handed to the drag, which owns it
  for (const auto& [format, block] : blocks) {
    if (format == CF_HDROP) {
      QList<QUrl> urls;
      for (const auto& file : ReadDropFiles(block)) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
      mime->setUrls(urls);
    } else if (format == CF_UNICODETEXT) {
      mime->setText(TextOfUtf16(BytesOf(block)));
    } else if (format == CF_TEXT) {
      const QByteArray bytes = BytesOf(block);
      mime->setText(QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(qstrnlen(bytes.constData(), bytes.size()))));
    } else if (const QString type = MimeOfRegisteredFormat(format); !type.isEmpty()) {
      mime->setData(type, BytesOf(block));
    }
  }
  return mime;
}

Qt::DropActions ToQtActions(DROPEFFECT effects) {
  Qt::DropActions actions;
  if (effects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
  if (effects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  if (effects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
  return actions;
}

Qt::DropAction ToQtAction(DROPEFFECT effect) {
  if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
  if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
  if (effect & DROPEFFECT_LINK) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

DROPEFFECT FromQtActions(Qt::DropActions actions) {
  DROPEFFECT effects = DROPEFFECT_NONE;
  if (actions & Qt::CopyAction) effects |= DROPEFFECT_COPY;
  if (actions & Qt::MoveAction) effects |= DROPEFFECT_MOVE;
  if (actions & Qt::LinkAction) effects |= DROPEFFECT_LINK;
  return effects;
}

DWORD KeyStateOf(const QDropEvent* event) {
  DWORD keys = 0;
  const Qt::MouseButtons buttons = event->buttons();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  if (modifiers & Qt::AltModifier) keys |= MK_ALT;
  return keys;
}

// What starts a drag when no window of ours holds the mouse.
QObject* FallbackDragSource() {
  static QObject* source = new QObject;  // lives to the end of the process
  return source;
}

}  // namespace

// ---- COleDataObject ----

COleDataObject::COleDataObject() = default;
COleDataObject::~COleDataObject() = default;

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const {
  const QMimeData* mime = DropData::Of(*this);
  if (!mime) return FALSE;
  if (format == CF_HDROP) return mime->hasFormat(FilesMime()) ? TRUE : FALSE;
  if (IsText(format)) return mime->hasText() ? TRUE : FALSE;
  const QString type = MimeOfRegisteredFormat(format);
  return !type.isEmpty() && mime->hasFormat(type) ? TRUE : FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
  if (!IsDataAvailable(format)) return nullptr;
  const QMimeData* mime = DropData::Of(*this);
  if (format == CF_HDROP) {
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : UrisOf(*mime)) {
      // The target decides about entries that are no local files; it sees their URI.
      files.emplace_back(url.isLocalFile() ? url.toLocalFile().toStdString()
                                           : url.toString(QUrl::FullyEncoded).toStdString());
    }
    return MakeDropFiles(files);
  }
  if (format == CF_UNICODETEXT) {
    std::u16string text = mime->text().toStdU16String();
    text.push_back(u'\0');
    std::string bytes;
    for (char16_t unit : text) {
      bytes.push_back(static_cast<char>(unit & 0xFF));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
    return BlockOf(bytes.data(), bytes.size());
  }
  if (format == CF_TEXT) {
    const QByteArray text = mime->text().toUtf8();
    return BlockOf(text.constData(), static_cast<std::size_t>(text.size()) + 1);
  }
  const QByteArray bytes = mime->data(MimeOfRegisteredFormat(format));
  return BlockOf(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// ---- COleDataSource ----

COleDataSource::~COleDataSource() { Empty(); }

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block) {
  auto found = m_blocks.find(format);
  if (found != m_blocks.end()) {
    if (found->second != block) GlobalFree(found->second);
    found->second = block;
    return;
  }
  m_blocks.emplace(format, block);
}

void COleDataSource::Empty() {
  for (auto& [format, block] : m_blocks) GlobalFree(block);
  m_blocks.clear();
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, LPCRECT) {
  if (m_blocks.empty() || !ToQtActions(effects)) return DROPEFFECT_NONE;
  QObject* source = FallbackDragSource();
  if (WndState* state = StateOf(GetCapture()); state && state->widget) source = state->widget;
  QPointer<QDrag> drag = new QDrag(source);  // parented to its source
  drag->setMimeData(MimeOf(m_blocks));
  const Qt::DropAction result = drag->exec(ToQtActions(effects));
  // A target in another program asks for the data after the drop, when the loop has ended:
  // on X11 the toolkit keeps the drag to answer it and deletes it itself once the target is
  // done. Deleting it at once here would hand that target nothing, so it goes only after a
  // while, where the toolkit has not taken it already (the timer dies with it).
  if (drag) QTimer::singleShot(kDropDataLifetimeMs, drag, [drag] { drag->deleteLater(); });
  return FromQtActions(result);
}

// ---- COleDropTarget ----

struct COleDropTarget::Impl : QObject {
  COleDropTarget* owner = nullptr;
  HWND hwnd = nullptr;
  QPointer<QWidget> widget;
  DROPEFFECT lastEffect = DROPEFFECT_NONE;

  CPoint ClientPoint(const QDropEvent* event) const {
    QPoint p = event->position().toPoint();
    if (WndState* state = StateOf(hwnd)) p -= state->client.topLeft();
    return CPoint(p.x(), p.y());
  }

  void Answer(QDropEvent* event, DROPEFFECT effect) {
    lastEffect = effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    const Qt::DropAction action = ToQtAction(lastEffect);
    if (action != Qt::IgnoreAction && (event->possibleActions() & action)) {
      event->setDropAction(action);
      event->accept();
    } else {
      lastEffect = DROPEFFECT_NONE;
      event->ignore();
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != widget) return false;
    CWnd* window = CWnd::FromHandle(hwnd);
    if (!window) return false;
    COleDataObject data;
    switch (event->type()) {
      case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        data.m_data = e->mimeData();
        Answer(e, owner->OnDragEnter(window, &data, KeyStateOf(e), ClientPoint(e)));
        // Entering is always taken, so that moves keep coming when the answer changes.
        e->accept();
        return true;
      }
      case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        data.m_data = e->mimeData();
        Answer(e, owner->OnDragOver(window, &data, KeyStateOf(e), ClientPoint(e)));
        return true;
      }
      case QEvent::DragLeave:
        lastEffect = DROPEFFECT_NONE;
        owner->OnDragLeave(window);
        return true;
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        data.m_data = e->mimeData();
        const CPoint point = ClientPoint(e);
        DROPEFFECT result = owner->OnDropEx(window, &data, lastEffect, FromQtActions(e->possibleActions()), point);
        if (result == static_cast<DROPEFFECT>(-1)) {
          if (lastEffect == DROPEFFECT_NONE) {
            owner->OnDragLeave(window);
            result = DROPEFFECT_NONE;
          } else {
            result = owner->OnDrop(window, &data, lastEffect, point) ? lastEffect : DROPEFFECT_NONE;
          }
        }
        Answer(e, result);
        lastEffect = DROPEFFECT_NONE;
        return true;
      }
      default: return false;
    }
  }
};

COleDropTarget::COleDropTarget() : m_impl(std::make_unique<Impl>()) { m_impl->owner = this; }

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* window) {
  WndState* state = window ? StateOf(window->GetSafeHwnd()) : nullptr;
  if (!state || !state->widget || m_impl->hwnd) return FALSE;
  m_impl->hwnd = window->GetSafeHwnd();
  m_impl->widget = state->widget.data();
  m_impl->widget->setAcceptDrops(true);
  m_impl->widget->installEventFilter(m_impl.get());
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (m_impl->widget) {
    m_impl->widget->removeEventFilter(m_impl.get());
    m_impl->widget->setAcceptDrops(false);
  }
  m_impl->widget = nullptr;
  m_impl->hwnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
void COleDropTarget::OnDragLeave(CWnd*) {}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) {
  return static_cast<DROPEFFECT>(-1);
}
