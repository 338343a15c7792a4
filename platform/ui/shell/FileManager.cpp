#include "platform/ui/shell/FileManager.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <system_error>

#include "platform/sys/ChildProcess.h"

namespace platform::ui {

namespace {

QString ToQString(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

bool AskFileManager(const std::filesystem::path& file, int timeoutMs) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  call << QStringList{QString::fromStdString(FileUri(file))} << QString();
  const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool OpenFolder(const std::filesystem::path& folder) {
  sys::StartOptions options;
  options.output = sys::ChildOutput::Discard;
  // The folder is one argument and never starts with "-": it is absolute.
  auto child = sys::ChildProcess::Start({"xdg-open", folder.string()}, options);
  if (!child) return false;
  child->Release();
  return true;
}

}  // namespace

std::string FileUri(const std::filesystem::path& path) {
  return QUrl::fromLocalFile(ToQString(path)).toString(QUrl::FullyEncoded).toStdString();
}

FileManagerRoute ShowInFileManager(const std::filesystem::path& path, int busTimeoutMs) {
  if (path.empty()) return FileManagerRoute::None;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return FileManagerRoute::None;
  if (std::filesystem::is_directory(absolute, ec)) {
    return OpenFolder(absolute) ? FileManagerRoute::OpenFolder : FileManagerRoute::None;
  }
  if (AskFileManager(absolute, busTimeoutMs)) return FileManagerRoute::ShowItems;
  return OpenFolder(absolute.parent_path()) ? FileManagerRoute::OpenFolder : FileManagerRoute::None;
}

}  // namespace platform::ui
