// What the desktop portals' clients share: a private connection to the session bus, the
// sender name a portal spells in its request paths, D-Bus messages held by a handle, an
// interface's number property, and closing a portal session with its connection.
// Thread: a connection is used by one thread at a time.
#pragma once

#include <dbus/dbus.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::av::portal {

inline constexpr const char* kService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPath = "/org/freedesktop/portal/desktop";
inline constexpr int kCallTimeoutMs = 10000;

using Message = std::unique_ptr<DBusMessage, decltype(&dbus_message_unref)>;
inline Message Own(DBusMessage* message) { return Message(message, &dbus_message_unref); }

// A private connection (a portal's session lives as long as its connection) to the session bus
// the environment names now; libdbus alone would keep the first bus it saw. Gives our unique
// name as request paths spell it (":1.42" -> "1_42"). nullptr, with why, when there is no bus.
DBusConnection* ConnectPrivate(std::string* sender, std::string* why);

// Closes the portal's session, when there is one, then the connection.
void Disconnect(DBusConnection* connection, const std::string& session);

// A number property of a portal interface ("version"); with why when it is not Read: the portal
// or the interface is Missing, or the reply is Odd (not a number).
enum class PropertyRead { Read, Missing, Odd };
PropertyRead NumberProperty(DBusConnection* connection, const char* interface, const char* name, std::uint32_t* value,
                            std::string* why);

}  // namespace platform::av::portal
