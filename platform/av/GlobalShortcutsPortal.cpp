/*
 * Binds global keys with the desktop over D-Bus and reports when they are pressed. Open checks the
 * portal on the caller's thread, then starts one thread that has the connection to itself until
 * the destructor joins it. Bind only queues a job; Run takes the jobs in order, and BindNow turns
 * each into a BindShortcuts request, preceded by CreateSession while there is no session. Between
 * jobs, and while a request waits for its answer, Activated signals pass through Dispatch to the
 * owner's callback.
 */
#include "platform/av/GlobalShortcutsPortal.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/av/PortalBus.h"

namespace platform::av {
namespace {

using portal::kCallTimeoutMs;
using portal::kPath;
using portal::kService;
using portal::Message;
using portal::Own;

constexpr const char* kShortcuts = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kActivatedRule =
    "type='signal',interface='org.freedesktop.portal.GlobalShortcuts',member='Activated'";
// The desktop's question waits for the user; a portal that never answers is given up.
constexpr auto kAnswerTimeout = std::chrono::minutes(2);
// Bounds how long a quiet bus keeps the thread from noticing stop or a new job.
constexpr int kPollMs = 100;

// Shared by all portals of the process, so that no two requests get the same token.
std::atomic<unsigned> s_tokenCounter{0};

// Adds one {key: variant of string} entry to an open a{sv} array. The variant's signature "s" has
// to agree with the type appended to it, and the containers must be closed innermost first.
// libdbus takes the address of the string pointer, hence the local variables.
void AppendStringEntry(DBusMessageIter* entries, const char* key, const std::string& value) {
  DBusMessageIter entry, variant;
  dbus_message_iter_open_container(entries, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
  const char* text = value.c_str();
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(entries, &entry);
}

// The string of a key in a Response's results (a{sv}); empty when absent.
std::string ResultText(DBusMessageIter* array, const char* wanted) {
  if (dbus_message_iter_get_arg_type(array) != DBUS_TYPE_ARRAY) return {};
  DBusMessageIter entries;
  for (dbus_message_iter_recurse(array, &entries); dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&entries)) {
    DBusMessageIter entry, value;
    dbus_message_iter_recurse(&entries, &entry);
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &value);
    const int type = dbus_message_iter_get_arg_type(&value);
    // Entries of other types are passed over even when the key matches, because reading them as
    // text would misinterpret the value. A session handle is accepted as a plain string or as an
    // object path.
    if (std::string(key) != wanted || (type != DBUS_TYPE_STRING && type != DBUS_TYPE_OBJECT_PATH)) continue;
    const char* text = nullptr;
    dbus_message_iter_get_basic(&value, &text);
    return text ? text : "";
  }
  return {};
}

struct Outcome {
  bool ok = false;
  std::string why;
  std::string session;  // CreateSession's answer
};

}  // namespace

// State shared by the owner and the portal thread. Only jobs needs the lock: activated is set
// before the thread starts, and session is touched by the thread alone until it has been joined.
struct GlobalShortcutsPortal::Impl {
  DBusConnection* connection = nullptr;  // private: the portal's session lives as long as it
  std::string sender;                    // our unique name as the portal spells it in request paths
  std::string session;                   // the portal thread's
  Activated activated;

  std::mutex lock;
  std::deque<std::pair<std::vector<GlobalShortcut>, Bound>> jobs;  // guarded by lock
  std::atomic<bool> stop{false};
  std::thread thread;

  ~Impl() {
    // The join has to come before Disconnect, since the thread may still be using the connection
    // and writing session. It also means that a callback must never destroy the portal: the thread
    // would be joining itself.
    stop = true;
    if (thread.joinable()) thread.join();
    portal::Disconnect(connection, session);
  }

  bool Connect(std::string* why) {
    connection = portal::ConnectPrivate(&sender, why);
    return connection != nullptr;
  }

  bool Offered(std::string* why) {
    std::uint32_t version = 0;
    if (portal::NumberProperty(connection, kShortcuts, "version", &version, why) != portal::PropertyRead::Read) {
      return false;
    }
    // The property can be read and still be 0, which counts as not offered.
    if (version == 0) {
      *why = "the desktop's portal gives no GlobalShortcuts version";
      return false;
    }
    return true;
  }

  // An Activated signal of our session goes to the owner; anything else is dropped.
  void Dispatch(DBusMessage* message) {
    if (!dbus_message_is_signal(message, kShortcuts, "Activated")) return;
    const char* from = nullptr;
    const char* id = nullptr;
    // Only the two leading arguments are fetched; whatever follows them in the signal is ignored.
    // Both pointers belong to the message and are valid only as long as it is.
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_OBJECT_PATH, &from, DBUS_TYPE_STRING, &id, DBUS_TYPE_INVALID)) {
      return;
    }
    // The match rule names no session, so the session is compared here. Until CreateSession has
    // succeeded session is empty and every activation is dropped.
    if (session.empty() || session != from) return;
    if (activated) activated(id);
  }

  // Calls a method that answers through a Request object and waits for its Response, handing
  // on the keys pressed meanwhile. before(args) appends the arguments ahead of the options.
  Outcome Request(const char* method, const std::function<void(DBusMessageIter*)>& before, const char* extraKey,
                  const std::string& extraValue) {
    // The first request of process 4321 gets the token "velmarkeys4321_1", the next one
    // "velmarkeys4321_2". The token also ends the request's object path, so the path is known
    // before the call is made.
    const std::string token = "velmarkeys" + std::to_string(::getpid()) + "_" + std::to_string(++s_tokenCounter);
    const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    // Subscribed before the call, so that a quick answer is not missed.
    const std::string rule =
        "type='signal',interface='org.freedesktop.portal.Request',member='Response',path='" + path + "'";
    // With a null error libdbus does not wait for the bus to confirm the rule. It still takes
    // effect in time, because it leaves on the same connection ahead of the call.
    dbus_bus_add_match(connection, rule.c_str(), nullptr);

    Message call = Own(dbus_message_new_method_call(kService, kPath, kShortcuts, method));
    DBusMessageIter args, options;
    dbus_message_iter_init_append(call.get(), &args);
    if (before) before(&args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
    AppendStringEntry(&options, "handle_token", token);
    if (extraKey) AppendStringEntry(&options, extraKey, extraValue);
    dbus_message_iter_close_container(&args, &options);
    DBusError error;
    dbus_error_init(&error);
    // Signals that arrive while this blocks stay in libdbus's queue, where the loop below finds
    // them. stop is not looked at here, so the destructor may have to wait for up to
    // kCallTimeoutMs.
    Message reply = Own(dbus_connection_send_with_reply_and_block(connection, call.get(), kCallTimeoutMs, &error));
    Outcome outcome;
    if (!reply) {
      outcome.why = std::string(method) + ": " + (error.message ? error.message : "no answer");
      dbus_error_free(&error);
      dbus_bus_remove_match(connection, rule.c_str(), nullptr);
      return outcome;
    }
    const char* handle = nullptr;
    dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
    // A portal older than the handle token answers on a path of its own choosing.
    const std::string answerPath = handle ? handle : path;

    // Stands unless something below replaces it, so both a passed deadline and a stop are reported
    // this way.
    outcome.why = std::string(method) + ": the desktop did not answer";
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    bool answered = false;
    while (!answered && !stop && std::chrono::steady_clock::now() < deadline) {
      if (!dbus_connection_read_write(connection, kPollMs)) {
        outcome.why = "the session bus went away";
        break;
      }
      while (Message message = Own(dbus_connection_pop_message(connection))) {
        if (!dbus_message_is_signal(message.get(), "org.freedesktop.portal.Request", "Response")) {
          Dispatch(message.get());
          continue;
        }
        const char* from = dbus_message_get_path(message.get());
        // Skips the answer to another request, such as a late one to a request already given up.
        if (!from || answerPath != from) continue;
        DBusMessageIter answer;
        dbus_message_iter_init(message.get(), &answer);
        // An answer without a leading number keeps this 2 and is reported as refused; only 0 is
        // success and 1 means cancelled.
        std::uint32_t code = 2;
        if (dbus_message_iter_get_arg_type(&answer) == DBUS_TYPE_UINT32) dbus_message_iter_get_basic(&answer, &code);
        dbus_message_iter_next(&answer);
        answered = true;
        if (code == 0) {
          outcome.ok = true;
          outcome.why.clear();
          outcome.session = ResultText(&answer, "session_handle");
        } else {
          outcome.why = std::string(method) + (code == 1 ? ": cancelled" : ": refused");
        }
        // Messages queued behind the answer are left for the next loop that pops.
        break;
      }
    }
    dbus_bus_remove_match(connection, rule.c_str(), nullptr);
    return outcome;
  }

  // The session is kept once made, even if the binding that follows fails, so later jobs reuse it.
  // A first bind can therefore wait through kAnswerTimeout twice, once for each request.
  Outcome BindNow(const std::vector<GlobalShortcut>& shortcuts) {
    if (session.empty()) {
      Outcome created = Request("CreateSession", nullptr, "session_handle_token", "velmarkeys");
      if (!created.ok) return created;
      if (created.session.empty()) return {false, "CreateSession: no session", {}};
      // Set before BindShortcuts is sent, so that Dispatch already accepts this session's keys
      // while that request is waiting.
      session = created.session;
    }
    const std::string path = session;
    return Request(
        "BindShortcuts",
        [&](DBusMessageIter* args) {
          // The order is fixed by the method's signature: session path, array of (id, options),
          // parent string. Request appends the closing options array itself.
          const char* sessionPath = path.c_str();
          dbus_message_iter_append_basic(args, DBUS_TYPE_OBJECT_PATH, &sessionPath);
          DBusMessageIter list;
          dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "(sa{sv})", &list);
          for (const GlobalShortcut& shortcut : shortcuts) {
            DBusMessageIter item, options;
            dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &item);
            const char* id = shortcut.id.c_str();
            dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &id);
            dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "{sv}", &options);
            AppendStringEntry(&options, "description", shortcut.description);
            AppendStringEntry(&options, "preferred_trigger", shortcut.trigger);
            dbus_message_iter_close_container(&item, &options);
            dbus_message_iter_close_container(&list, &item);
          }
          dbus_message_iter_close_container(args, &list);
          const char* parent = "";
          dbus_message_iter_append_basic(args, DBUS_TYPE_STRING, &parent);
        },
        nullptr, {});
  }

  void Run() {
    while (!stop) {
      std::pair<std::vector<GlobalShortcut>, Bound> job;
      bool haveJob = false;
      {
        // Held only to take the job out. BindNow may wait minutes for the user, and Bind must not
        // block on that.
        std::lock_guard guard(lock);
        if (!jobs.empty()) {
          job = std::move(jobs.front());
          jobs.pop_front();
          haveJob = true;
        }
      }
      if (haveJob) {
        Outcome outcome = BindNow(job.first);
        if (job.second) job.second(outcome.ok, outcome.why);
        continue;
      }
      if (!dbus_connection_read_write(connection, kPollMs)) break;  // the bus is gone
      while (Message message = Own(dbus_connection_pop_message(connection))) Dispatch(message.get());
    }
  }
};

GlobalShortcutsPortal::GlobalShortcutsPortal(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

GlobalShortcutsPortal::~GlobalShortcutsPortal() = default;

// Connect and Offered talk to the bus on the caller's thread, which is allowed only because the
// portal thread does not exist yet. On failure the half-made Impl is destroyed with no thread to
// join.
std::unique_ptr<GlobalShortcutsPortal> GlobalShortcutsPortal::Open(Activated activated, std::string* why) {
  std::string ignored;
  if (!why) why = &ignored;
  auto impl = std::make_unique<Impl>();
  if (!impl->Connect(why) || !impl->Offered(why)) return nullptr;
  impl->activated = std::move(activated);
  dbus_bus_add_match(impl->connection, kActivatedRule, nullptr);
  // The thread keeps a plain pointer: moving the unique_ptr into the portal does not move the
  // Impl, and ~Impl joins before the object goes.
  Impl* raw = impl.get();
  impl->thread = std::thread([raw] { raw->Run(); });
  return std::unique_ptr<GlobalShortcutsPortal>(new GlobalShortcutsPortal(std::move(impl)));
}

// Returns at once; the outcome comes later through done, on the portal's thread. An idle thread
// picks the job up after at most one poll of kPollMs.
void GlobalShortcutsPortal::Bind(std::vector<GlobalShortcut> shortcuts, Bound done) {
  std::lock_guard guard(m_impl->lock);
  m_impl->jobs.emplace_back(std::move(shortcuts), std::move(done));
}

}  // namespace platform::av
