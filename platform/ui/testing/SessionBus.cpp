#include "platform/ui/testing/SessionBus.h"

#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "platform/sys/ChildProcess.h"

namespace platform::ui::testing {

namespace {

constexpr char kService[] = "org.freedesktop.FileManager1";
constexpr char kPath[] = "/org/freedesktop/FileManager1";

std::string StartDaemon() {
  sys::StartOptions options;
  options.output = sys::ChildOutput::Pipe;
  auto bus = sys::ChildProcess::Start({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, options);
  if (!bus) return {};
  std::string printed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (printed.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (bus->ReadOutput(printed, 100) == sys::ChildProcess::ReadStatus::Closed) break;
  }
  if (printed.find('\n') == std::string::npos) {
    bus->Kill();
    return {};
  }
  // Runs for the rest of the process, since the bus library keeps its connection to the end,
  // and is ended with it: a child is otherwise let go.
  struct Daemon {
    explicit Daemon(sys::ChildProcess child) : child(std::move(child)) {}
    ~Daemon() { child.Kill(); }
    sys::ChildProcess child;
  };
  static Daemon s_daemon(std::move(*bus));
  return printed.substr(0, printed.find('\n'));
}

// Answers ShowItems on a thread of its own, so that a caller blocked in its call on the UI
// thread is answered.
class FileManagerObject : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == kService && message.member() == "ShowItems") {
      const QList<QVariant> arguments = message.arguments();
      if (!arguments.isEmpty()) {
        std::lock_guard lock(m_lock);
        for (const QString& uri : arguments.first().toStringList()) m_uris.push_back(uri.toStdString());
      }
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

  QString introspect(const QString&) const override {
    return "<interface name=\"org.freedesktop.FileManager1\"><method name=\"ShowItems\">"
           "<arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method></interface>";
  }

  std::vector<std::string> Uris() const {
    std::lock_guard lock(m_lock);
    return m_uris;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<std::string> m_uris;  // guarded by m_lock
};

}  // namespace

std::string UsePrivateSessionBus() {
  static const std::string s_address = [] {
    std::string address = StartDaemon();
    if (!address.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return address;
  }();
  return s_address;
}

struct StandInFileManager::Impl {
  QString connectionName;
  QThread thread;
  std::unique_ptr<FileManagerObject> object = std::make_unique<FileManagerObject>();
  bool serving = false;
};

StandInFileManager::StandInFileManager() : m_impl(std::make_unique<Impl>()) {
  static std::atomic<int> s_count{0};
  const std::string address = UsePrivateSessionBus();
  if (address.empty()) return;
  // The bus library hands a call to the object's thread, which must not be the caller's.
  m_impl->object->moveToThread(&m_impl->thread);
  m_impl->thread.start();
  m_impl->connectionName = QString("velmar-standin-fm-%1").arg(++s_count);
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), m_impl->connectionName);
  if (!bus.isConnected()) return;
  m_impl->serving = bus.registerVirtualObject(kPath, m_impl->object.get()) && bus.registerService(kService);
}

StandInFileManager::~StandInFileManager() {
  if (!m_impl->connectionName.isEmpty()) {
    {
      QDBusConnection bus(m_impl->connectionName);
      bus.unregisterService(kService);
      bus.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(m_impl->connectionName);
  }
  m_impl->thread.quit();
  m_impl->thread.wait();
}

bool StandInFileManager::IsServing() const { return m_impl->serving; }

std::vector<std::string> StandInFileManager::ShownUris() const { return m_impl->object->Uris(); }

}  // namespace platform::ui::testing
