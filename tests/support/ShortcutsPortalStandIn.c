/* A stand-in desktop behind the GlobalShortcuts portal, for a test desktop whose own portal
 * backends (Debian 12's) do not offer global shortcuts. It is a portal backend: xdg-desktop-portal
 * answers the program (requests, responses, sessions) and hands the work to it, as it does to a
 * real desktop's backend.
 *
 *   velmar-shortcuts-portal <folder>
 *
 * Owns org.freedesktop.impl.portal.desktop.velmartest on the session bus. Every BindShortcuts
 * writes what it was given to <folder>/shortcuts-bound, one shortcut a line:
 * "id<TAB>description<TAB>preferred trigger". While <folder>/shortcuts-refuse exists a bind is
 * answered as a user who cancels the desktop's dialog. A call of
 * org.velmartest.Shortcuts.Activate(s id) on /org/velmartest/shortcuts emits Activated for that
 * shortcut in the session bound last, as the desktop does when the user presses its keys. */
#include <dbus/dbus.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#define IMPL_NAME "org.freedesktop.impl.portal.desktop.velmartest"
#define IMPL_PATH "/org/freedesktop/portal/desktop"
#define IMPL_IFACE "org.freedesktop.impl.portal.GlobalShortcuts"
#define CONTROL_PATH "/org/velmartest/shortcuts"
#define CONTROL_IFACE "org.velmartest.Shortcuts"

static const char* g_folder;
static char g_session[512];

/* Answers (u response, a{sv} results) with an empty result dictionary. */
static void ReplyResponse(DBusConnection* bus, DBusMessage* call, uint32_t response) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  DBusMessageIter it, dict;
  dbus_message_iter_init_append(reply, &it);
  dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &response);
  dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
  dbus_message_iter_close_container(&it, &dict);
  dbus_connection_send(bus, reply, NULL);
  dbus_message_unref(reply);
}

/* The string under key in an a{sv} iterator, or "". */
static const char* StringOption(DBusMessageIter* dict, const char* key) {
  DBusMessageIter entry, variant;
  while (dbus_message_iter_get_arg_type(dict) == DBUS_TYPE_DICT_ENTRY) {
    const char* name = NULL;
    dbus_message_iter_recurse(dict, &entry);
    dbus_message_iter_get_basic(&entry, &name);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &variant);
    if (strcmp(name, key) == 0 && dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
      const char* value = NULL;
      dbus_message_iter_get_basic(&variant, &value);
      return value;
    }
    dbus_message_iter_next(dict);
  }
  return "";
}

static void CreateSession(DBusConnection* bus, DBusMessage* call) {
  const char *handle = NULL, *session = NULL;
  DBusMessageIter it;
  dbus_message_iter_init(call, &it);
  dbus_message_iter_get_basic(&it, &handle);
  dbus_message_iter_next(&it);
  dbus_message_iter_get_basic(&it, &session);
  snprintf(g_session, sizeof g_session, "%s", session);
  ReplyResponse(bus, call, 0);
}

static void BindShortcuts(DBusConnection* bus, DBusMessage* call) {
  char path[4096];
  struct stat info;
  snprintf(path, sizeof path, "%s/shortcuts-refuse", g_folder);
  if (stat(path, &info) == 0) {
    ReplyResponse(bus, call, 1);
    return;
  }
  const char* session = NULL;
  DBusMessageIter it, list, shortcut, options;
  dbus_message_iter_init(call, &it);
  dbus_message_iter_next(&it); /* the request handle */
  dbus_message_iter_get_basic(&it, &session);
  snprintf(g_session, sizeof g_session, "%s", session);
  dbus_message_iter_next(&it);
  char written[4096];
  snprintf(written, sizeof written, "%s/shortcuts-bound.new", g_folder);
  FILE* out = fopen(written, "w");
  dbus_message_iter_recurse(&it, &list);
  while (out && dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT) {
    const char* id = NULL;
    dbus_message_iter_recurse(&list, &shortcut);
    dbus_message_iter_get_basic(&shortcut, &id);
    dbus_message_iter_next(&shortcut);
    dbus_message_iter_recurse(&shortcut, &options);
    DBusMessageIter again = options;
    const char* description = StringOption(&options, "description");
    const char* trigger = StringOption(&again, "preferred_trigger");
    fprintf(out, "%s\t%s\t%s\n", id, description, trigger);
    dbus_message_iter_next(&list);
  }
  if (out) {
    fclose(out);
    snprintf(path, sizeof path, "%s/shortcuts-bound", g_folder);
    rename(written, path); /* whole or not at all for a test that reads it meanwhile */
  }
  ReplyResponse(bus, call, 0);
}

static void Activate(DBusConnection* bus, DBusMessage* call) {
  const char* id = NULL;
  DBusMessage* reply;
  if (!dbus_message_get_args(call, NULL, DBUS_TYPE_STRING, &id, DBUS_TYPE_INVALID) || g_session[0] == '\0') {
    reply = dbus_message_new_error(call, DBUS_ERROR_FAILED, "no session bound");
  } else {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    dbus_uint64_t stamp = (dbus_uint64_t)now.tv_sec * 1000u + (dbus_uint64_t)now.tv_nsec / 1000000u;
    const char* session = g_session;
    DBusMessage* signal = dbus_message_new_signal(IMPL_PATH, IMPL_IFACE, "Activated");
    DBusMessageIter it, dict;
    dbus_message_iter_init_append(signal, &it);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_OBJECT_PATH, &session);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &id);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT64, &stamp);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
    dbus_message_iter_close_container(&it, &dict);
    dbus_connection_send(bus, signal, NULL);
    dbus_message_unref(signal);
    reply = dbus_message_new_method_return(call);
  }
  dbus_connection_send(bus, reply, NULL);
  dbus_message_unref(reply);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: velmar-shortcuts-portal <folder>\n");
    return 2;
  }
  g_folder = argv[1];
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
  if (!bus) {
    fprintf(stderr, "velmar-shortcuts-portal: %s\n", error.message);
    return 1;
  }
  if (dbus_bus_request_name(bus, IMPL_NAME, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    fprintf(stderr, "velmar-shortcuts-portal: the name is taken\n");
    return 1;
  }
  while (dbus_connection_read_write(bus, -1)) {
    DBusMessage* message;
    while ((message = dbus_connection_pop_message(bus)) != NULL) {
      if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
        if (dbus_message_is_method_call(message, IMPL_IFACE, "CreateSession")) {
          CreateSession(bus, message);
        } else if (dbus_message_is_method_call(message, IMPL_IFACE, "BindShortcuts")) {
          BindShortcuts(bus, message);
        } else if (dbus_message_is_method_call(message, CONTROL_IFACE, "Activate")) {
          Activate(bus, message);
        } else if (dbus_message_is_method_call(message, DBUS_INTERFACE_PROPERTIES, "GetAll")) {
          DBusMessage* reply = dbus_message_new_method_return(message);
          DBusMessageIter it, dict;
          dbus_message_iter_init_append(reply, &it);
          dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
          dbus_message_iter_close_container(&it, &dict);
          dbus_connection_send(bus, reply, NULL);
          dbus_message_unref(reply);
        } else if (dbus_message_is_method_call(message, DBUS_INTERFACE_PROPERTIES, "Get")) {
          DBusMessage* reply = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
          dbus_connection_send(bus, reply, NULL);
          dbus_message_unref(reply);
        } else if (!dbus_message_get_no_reply(message)) {
          /* Session.Close and whatever else the portal asks: done. */
          DBusMessage* reply = dbus_message_new_method_return(message);
          dbus_connection_send(bus, reply, NULL);
          dbus_message_unref(reply);
        }
      }
      dbus_message_unref(message);
    }
  }
  return 0;
}
