#include "platform/av/PortalBus.h"

#include <cstdlib>

namespace platform::av::portal {

DBusConnection* ConnectPrivate(std::string* sender, std::string* why) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = nullptr;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) {
    connection = dbus_connection_open_private(address, &error);
    if (connection && !dbus_bus_register(connection, &error)) {
      dbus_connection_close(connection);
      dbus_connection_unref(connection);
      connection = nullptr;
    }
  } else {
    connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  }
  if (!connection) {
    *why = std::string("no session bus: ") + (error.message ? error.message : "");
    dbus_error_free(&error);
    return nullptr;
  }
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  *sender = dbus_bus_get_unique_name(connection);
  if (!sender->empty() && (*sender)[0] == ':') sender->erase(0, 1);
  for (char& c : *sender) {
    if (c == '.') c = '_';
  }
  return connection;
}

void Disconnect(DBusConnection* connection, const std::string& session) {
  if (!connection) return;
  if (!session.empty()) {
    Message close = Own(dbus_message_new_method_call(kService, session.c_str(), "org.freedesktop.portal.Session", "Close"));
    if (close) {
      dbus_connection_send(connection, close.get(), nullptr);
      dbus_connection_flush(connection);
    }
  }
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
}

PropertyRead NumberProperty(DBusConnection* connection, const char* interface, const char* name, std::uint32_t* value,
                            std::string* why) {
  Message call = Own(dbus_message_new_method_call(kService, kPath, "org.freedesktop.DBus.Properties", "Get"));
  dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusError error;
  dbus_error_init(&error);
  Message reply = Own(dbus_connection_send_with_reply_and_block(connection, call.get(), kCallTimeoutMs, &error));
  if (!reply) {
    *why = std::string("the desktop's portal offers no ") + interface + ": " + (error.message ? error.message : "");
    dbus_error_free(&error);
    return PropertyRead::Missing;
  }
  DBusMessageIter args, variant;
  dbus_message_iter_init(reply.get(), &args);
  if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT) {
    *why = std::string("odd reply for the property ") + name;
    return PropertyRead::Odd;
  }
  dbus_message_iter_recurse(&args, &variant);
  if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_UINT32) {
    *why = std::string("odd type of the property ") + name;
    return PropertyRead::Odd;
  }
  dbus_message_iter_get_basic(&variant, value);
  return PropertyRead::Read;
}

}  // namespace platform::av::portal
