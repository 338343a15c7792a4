#include "platform/av/ScreenCastPortal.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <variant>
#include <vector>

#include "platform/av/PortalBus.h"

namespace platform::av {
namespace {

using portal::kCallTimeoutMs;
using portal::kPath;
using portal::kService;
using portal::Message;
using portal::Own;

constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr std::uint32_t kMonitor = 1;
constexpr std::uint32_t kCursorHidden = 1;
constexpr std::uint32_t kCursorEmbedded = 2;
constexpr std::uint32_t kPersistUntilRevoked = 2;
// The desktop's question waits for the teacher; a portal that never answers is given up.
constexpr auto kAnswerTimeout = std::chrono::minutes(2);

std::mutex s_storeLock;
ScreenCastTokenStore s_store;  // guarded by s_storeLock
std::atomic<unsigned> s_tokenCounter{0};

// The values the portal's vardicts carry here.
using Value = std::variant<std::string, std::uint32_t, bool>;
using Dict = std::map<std::string, Value>;

void AppendVariant(DBusMessageIter* entries, const std::string& key, const Value& value) {
  DBusMessageIter entry, variant;
  dbus_message_iter_open_container(entries, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  const char* keyText = key.c_str();
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &keyText);
  if (const auto* text = std::get_if<std::string>(&value)) {
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
    const char* p = text->c_str();
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &p);
  } else if (const auto* number = std::get_if<std::uint32_t>(&value)) {
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "u", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, number);
  } else {
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
    dbus_bool_t flag = std::get<bool>(value) ? TRUE : FALSE;
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &flag);
  }
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(entries, &entry);
}

void AppendDict(DBusMessageIter* args, const Dict& dict) {
  DBusMessageIter entries;
  dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "{sv}", &entries);
  for (const auto& [key, value] : dict) AppendVariant(&entries, key, value);
  dbus_message_iter_close_container(args, &entries);
}

// The stream's node and size out of Start's "streams" (a(ua{sv})).
struct Stream {
  std::uint32_t node = 0;
  int width = 0;
  int height = 0;
  bool found = false;
};

void ReadStreams(DBusMessageIter* variant, Stream* stream) {
  if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_ARRAY) return;
  DBusMessageIter streams;
  dbus_message_iter_recurse(variant, &streams);
  if (dbus_message_iter_get_arg_type(&streams) != DBUS_TYPE_STRUCT) return;
  DBusMessageIter fields;
  dbus_message_iter_recurse(&streams, &fields);
  if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_UINT32) return;
  dbus_message_iter_get_basic(&fields, &stream->node);
  stream->found = true;
  if (!dbus_message_iter_next(&fields) || dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_ARRAY) return;
  DBusMessageIter props;
  for (dbus_message_iter_recurse(&fields, &props); dbus_message_iter_get_arg_type(&props) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&props)) {
    DBusMessageIter entry, value;
    dbus_message_iter_recurse(&props, &entry);
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &value);
    if (std::string(key) != "size" || dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_STRUCT) continue;
    DBusMessageIter size;
    dbus_message_iter_recurse(&value, &size);
    std::int32_t w = 0, h = 0;
    if (dbus_message_iter_get_arg_type(&size) != DBUS_TYPE_INT32) continue;
    dbus_message_iter_get_basic(&size, &w);
    dbus_message_iter_next(&size);
    if (dbus_message_iter_get_arg_type(&size) != DBUS_TYPE_INT32) continue;
    dbus_message_iter_get_basic(&size, &h);
    stream->width = w;
    stream->height = h;
  }
}

// A Response's results: its strings, numbers and flags, and the stream when there is one.
Dict ReadResults(DBusMessageIter* array, Stream* stream) {
  Dict dict;
  if (dbus_message_iter_get_arg_type(array) != DBUS_TYPE_ARRAY) return dict;
  DBusMessageIter entries;
  for (dbus_message_iter_recurse(array, &entries); dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&entries)) {
    DBusMessageIter entry, value;
    dbus_message_iter_recurse(&entries, &entry);
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &value);
    switch (dbus_message_iter_get_arg_type(&value)) {
      case DBUS_TYPE_STRING:
      case DBUS_TYPE_OBJECT_PATH: {
        const char* text = nullptr;
        dbus_message_iter_get_basic(&value, &text);
        dict[key] = std::string(text);
        break;
      }
      case DBUS_TYPE_UINT32: {
        std::uint32_t number = 0;
        dbus_message_iter_get_basic(&value, &number);
        dict[key] = number;
        break;
      }
      case DBUS_TYPE_ARRAY:
        if (stream && std::string(key) == "streams") ReadStreams(&value, stream);
        break;
      default:
        break;
    }
  }
  return dict;
}

std::string Text(const Dict& dict, const char* key) {
  auto it = dict.find(key);
  if (it == dict.end()) return {};
  const auto* text = std::get_if<std::string>(&it->second);
  return text ? *text : std::string();
}

}  // namespace

void SetScreenCastTokenStore(ScreenCastTokenStore store) {
  std::lock_guard lock(s_storeLock);
  s_store = std::move(store);
}

bool IsWaylandSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return (type && std::string(type) == "wayland") || (display && *display);
}

struct ScreenCastPortal::Impl {
  DBusConnection* connection = nullptr;  // private connection: the portal's session lives as long as it
  std::string sender;                    // our unique name as the portal spells it in request paths
  std::string session;

  ~Impl() { portal::Disconnect(connection, session); }

  Result<void> Connect() {
    std::string why;
    connection = portal::ConnectPrivate(&sender, &why);
    if (!connection) return MakeError(kMissing, why);
    return {};
  }

  // A property of the ScreenCast interface; fails when the portal or the interface is missing.
  Result<std::uint32_t> Property(const char* name) {
    std::uint32_t value = 0;
    std::string why;
    switch (portal::NumberProperty(connection, kScreenCast, name, &value, &why)) {
      case portal::PropertyRead::Read: return value;
      case portal::PropertyRead::Missing: return MakeError(kMissing, why);
      case portal::PropertyRead::Odd: break;
    }
    return MakeError(kFailed, why);
  }

  // Calls a ScreenCast method that answers through a Request object and waits for its Response.
  // before(args) appends the arguments ahead of the options.
  Result<Dict> Request(const char* method, const std::function<void(DBusMessageIter*)>& before, Dict options,
                       Stream* stream = nullptr) {
    const std::string token = "velmar" + std::to_string(::getpid()) + "_" + std::to_string(++s_tokenCounter);
    options["handle_token"] = token;
    const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    // Subscribed before the call, so that a quick answer is not missed.
    const std::string rule =
        "type='signal',interface='org.freedesktop.portal.Request',member='Response',path='" + path + "'";
    dbus_bus_add_match(connection, rule.c_str(), nullptr);

    Message call = Own(dbus_message_new_method_call(kService, kPath, kScreenCast, method));
    DBusMessageIter args;
    dbus_message_iter_init_append(call.get(), &args);
    if (before) before(&args);
    AppendDict(&args, options);
    DBusError error;
    dbus_error_init(&error);
    Message reply = Own(dbus_connection_send_with_reply_and_block(connection, call.get(), kCallTimeoutMs, &error));
    if (!reply) {
      std::string text = std::string(method) + ": " + (error.message ? error.message : "no answer");
      dbus_error_free(&error);
      dbus_bus_remove_match(connection, rule.c_str(), nullptr);
      return MakeError(kFailed, text);
    }
    const char* handle = nullptr;
    dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
    // Portals older than the handle token answer on a path of their own choosing.
    const std::string answerPath = handle ? handle : path;

    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    Result<Dict> result = MakeError(kFailed, std::string(method) + ": the portal did not answer");
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
      if (!dbus_connection_read_write(connection, 100)) {
        result = MakeError(kMissing, "the session bus went away");
        break;
      }
      while (Message message = Own(dbus_connection_pop_message(connection))) {
        if (!dbus_message_is_signal(message.get(), "org.freedesktop.portal.Request", "Response")) continue;
        const char* from = dbus_message_get_path(message.get());
        if (!from || answerPath != from) continue;
        DBusMessageIter answer;
        dbus_message_iter_init(message.get(), &answer);
        std::uint32_t code = 2;
        if (dbus_message_iter_get_arg_type(&answer) == DBUS_TYPE_UINT32) dbus_message_iter_get_basic(&answer, &code);
        dbus_message_iter_next(&answer);
        Dict results = ReadResults(&answer, stream);
        answered = true;
        if (code == 0) {
          result = std::move(results);
        } else {
          result = MakeError(kRefused, std::string(method) + (code == 1 ? ": cancelled" : ": refused"));
        }
        break;
      }
    }
    dbus_bus_remove_match(connection, rule.c_str(), nullptr);
    return result;
  }
};

ScreenCastPortal::ScreenCastPortal() : m_impl(std::make_unique<Impl>()) {}

ScreenCastPortal::~ScreenCastPortal() {
  if (m_remote >= 0) ::close(m_remote);
}

bool ScreenCastPortal::Offered() {
  Impl probe;
  if (!probe.Connect()) return false;
  return probe.Property("version").has_value();
}

Result<std::unique_ptr<ScreenCastPortal>> ScreenCastPortal::Open() {
  std::unique_ptr<ScreenCastPortal> portal(new ScreenCastPortal());
  Impl& p = *portal->m_impl;
  if (auto connected = p.Connect(); !connected) return Unexpected{connected.error()};
  auto version = p.Property("version");
  if (!version) return Unexpected{version.error()};
  auto sources = p.Property("AvailableSourceTypes");
  if (sources && !(*sources & kMonitor)) return MakeError(kMissing, "the portal shares no monitor");
  auto cursors = p.Property("AvailableCursorModes");

  auto created = p.Request("CreateSession", nullptr, {{"session_handle_token", std::string("velmar")}});
  if (!created) return Unexpected{created.error()};
  p.session = Text(*created, "session_handle");
  if (p.session.empty()) return MakeError(kFailed, "CreateSession: no session");

  Dict select{{"types", kMonitor}, {"multiple", false}};
  select["cursor_mode"] = (cursors && (*cursors & kCursorEmbedded)) ? kCursorEmbedded : kCursorHidden;
  std::string kept;
  if (*version >= 4) {
    select["persist_mode"] = kPersistUntilRevoked;
    ScreenCastTokenStore store;
    {
      std::lock_guard lock(s_storeLock);
      store = s_store;
    }
    if (store.load) kept = store.load();
    if (!kept.empty()) select["restore_token"] = kept;
  }
  const std::string session = p.session;
  auto withSession = [&session](DBusMessageIter* args) {
    const char* path = session.c_str();
    dbus_message_iter_append_basic(args, DBUS_TYPE_OBJECT_PATH, &path);
  };
  auto selected = p.Request("SelectSources", withSession, select);
  if (!selected) return Unexpected{selected.error()};

  Stream stream;
  auto started = p.Request(
      "Start",
      [&](DBusMessageIter* args) {
        withSession(args);
        const char* parent = "";
        dbus_message_iter_append_basic(args, DBUS_TYPE_STRING, &parent);
      },
      {}, &stream);
  if (!started) return Unexpected{started.error()};
  if (!stream.found) return MakeError(kFailed, "Start: no stream");
  // A token is good for one use: the new one replaces it.
  if (const std::string token = Text(*started, "restore_token"); !token.empty()) {
    std::lock_guard lock(s_storeLock);
    if (s_store.save) s_store.save(token);
  }
  portal->m_usedToken = !kept.empty();
  portal->m_node = stream.node;
  portal->m_width = stream.width;
  portal->m_height = stream.height;

  Message call = Own(dbus_message_new_method_call(kService, kPath, kScreenCast, "OpenPipeWireRemote"));
  DBusMessageIter args;
  dbus_message_iter_init_append(call.get(), &args);
  withSession(&args);
  AppendDict(&args, {});
  DBusError error;
  dbus_error_init(&error);
  Message reply = Own(dbus_connection_send_with_reply_and_block(p.connection, call.get(), kCallTimeoutMs, &error));
  int fd = -1;
  if (!reply || !dbus_message_get_args(reply.get(), &error, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID)) {
    std::string text = std::string("OpenPipeWireRemote: ") + (error.message ? error.message : "no answer");
    dbus_error_free(&error);
    return MakeError(kFailed, text);
  }
  portal->m_remote = fd;
  return portal;
}

int ScreenCastPortal::TakeRemote() {
  const int fd = m_remote;
  m_remote = -1;
  return fd;
}

}  // namespace platform::av
