// The command that syncs calendar files with calendar servers: vost_sync
// runs a sync, tells a file's sync state and lists an account's calendars.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "script/commands.h"
#include "script/tcl_text.h"
#include "sync/dav.h"
#include "sync/http.h"
#include "sync/secret.h"
#include "sync/subscription.h"
#include "sync/sync.h"

namespace vost {

namespace {

void append_pair(Tcl_Obj* dict, const char* key, Tcl_Obj* value) {
  Tcl_ListObjAppendElement(nullptr, dict, Tcl_NewStringObj(key, -1));
  Tcl_ListObjAppendElement(nullptr, dict, value);
}

Tcl_Obj* list_obj(const std::vector<std::string>& texts) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const std::string& t : texts) Tcl_ListObjAppendElement(nullptr, list, text_obj(t));
  return list;
}

int SyncRun(Tcl_Interp* interp, const char* file) {
  sync::SyncReport report;
  const bool ok = sync::sync_file(file, nullptr, report);
  if (!ok) {
    text_result(interp, report.error);
    return TCL_ERROR;
  }
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  append_pair(result, "down", Tcl_NewIntObj(report.down));
  append_pair(result, "up", Tcl_NewIntObj(report.up));
  append_pair(result, "conflicts", Tcl_NewIntObj(report.conflicts));
  append_pair(result, "notes", list_obj(report.notes));
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

int SyncStatusOf(Tcl_Interp* interp, const char* file) {
  sync::SyncStatus status;
  std::string error;
  if (!sync::sync_status(file, status, error)) {
    text_result(interp, error);
    return TCL_ERROR;
  }
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  append_pair(result, "state", text_obj(status.state));
  append_pair(result, "reason", text_obj(status.reason));
  append_pair(result, "pending", Tcl_NewIntObj(status.pending));
  append_pair(result, "conflicts", Tcl_NewIntObj(status.conflicts));
  append_pair(result, "when", Tcl_NewWideIntObj(status.when));
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

int SyncDiscover(Tcl_Interp* interp, int argc, const char* argv[]) {
  sync::SyncConfig config;
  config.url = sync::normal_url(argv[2]);
  for (int i = 3; i < argc; i++) {
    if (std::strcmp(argv[i], "-user") == 0 && i + 1 < argc) {
      config.user = argv[++i];
    } else if (std::strcmp(argv[i], "-cafile") == 0 && i + 1 < argc) {
      config.ca_file = argv[++i];
    } else if (std::strcmp(argv[i], "-allowhttp") == 0) {
      config.allow_http = true;
    } else if (std::strcmp(argv[i], "-timeout") == 0 && i + 1 < argc) {
      std::string error;
      if (!sync::sync_timeout(argv[++i], config.timeout, error)) {
        text_result(interp, error);
        return TCL_ERROR;
      }
    } else {
      return result_error(interp, "invalid arguments to vost_sync");
    }
  }
  std::string error;
  std::vector<sync::CalendarInfo> found;
  if (!sync::discover_calendars(config, found, error)) {
    text_result(interp, error);
    return TCL_ERROR;
  }
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  for (const auto& c : found) {
    Tcl_Obj* kinds = Tcl_NewListObj(0, nullptr);
    if (c.events) Tcl_ListObjAppendElement(nullptr, kinds, Tcl_NewStringObj("events", -1));
    if (c.todos) Tcl_ListObjAppendElement(nullptr, kinds, Tcl_NewStringObj("tasks", -1));
    Tcl_Obj* row[3] = {text_obj(c.url), text_obj(c.name), kinds};
    Tcl_ListObjAppendElement(nullptr, result, Tcl_NewListObj(3, row));
  }
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

int SyncRefresh(Tcl_Interp* interp, const char* file, bool force) {
  sync::RefreshReport report;
  if (!sync::refresh_subscription(file, nullptr, force, report)) {
    text_result(interp, report.error);
    return TCL_ERROR;
  }
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  append_pair(result, "asked", Tcl_NewBooleanObj(report.asked));
  append_pair(result, "changed", Tcl_NewBooleanObj(report.changed));
  append_pair(result, "entries", Tcl_NewIntObj(report.entries));
  append_pair(result, "notes", list_obj(report.notes));
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

int SyncSubscribe(Tcl_Interp* interp, const char* file, const char* url, const char* minutes) {
  int m = 60;
  if (minutes != nullptr && (Tcl_GetInt(nullptr, minutes, &m) != TCL_OK || m < 1))
    return result_error(interp, "the refresh interval must be at least one minute");
  std::string error;
  if (!sync::create_subscription(file, url, m, error)) {
    text_result(interp, error);
    return TCL_ERROR;
  }
  return result_empty(interp);
}

// "secret available", "secret store HOST USER PASSWORD", "secret clear
// HOST USER". No subcommand hands a password back to scripts.
int SyncSecret(Tcl_Interp* interp, int argc, const char* argv[]) {
  std::string error;
  if (argc == 3 && std::strcmp(argv[2], "available") == 0) {
    Tcl_SetObjResult(interp, Tcl_NewBooleanObj(sync::secret_service_available()));
    return TCL_OK;
  }
  if (argc == 6 && std::strcmp(argv[2], "store") == 0) {
    if (*argv[3] == '\0' || *argv[4] == '\0')
      return result_error(interp, "invalid arguments to vost_sync");
    if (!sync::secret_store(argv[3], argv[4], argv[5], error)) {
      text_result(interp, error);
      return TCL_ERROR;
    }
    return result_empty(interp);
  }
  if (argc == 5 && std::strcmp(argv[2], "clear") == 0) {
    if (!sync::secret_clear(argv[3], argv[4], error)) {
      text_result(interp, error);
      return TCL_ERROR;
    }
    return result_empty(interp);
  }
  return result_error(interp, "invalid arguments to vost_sync");
}

}  // namespace

/*
 * SyncCmd --
 *   "vost_sync run FILE": syncs the calendar file FILE with the server
 *   collection its SyncUrl option names, once (the file on disk: save it
 *   first, reread it after). "vost_sync status FILE": its sync state.
 *   "vost_sync discover URL ?-user USER? ?-cafile FILE? ?-allowhttp?
 *   ?-timeout SECONDS?": the calendars of the account at URL. "vost_sync subscribe FILE URL
 *   ?MINUTES?": makes FILE (which must not exist) the copy of the iCalendar
 *   feed at URL, refreshed every MINUTES (60) minutes; "vost_sync refresh
 *   FILE ?-force?": refreshes that copy when due (or at once). "vost_sync
 *   secret available": whether the desktop's secret service answers;
 *   "vost_sync secret store HOST USER PASSWORD" keeps the password for USER
 *   on HOST there (the sync looks there before the netrc file);
 *   "vost_sync secret clear HOST USER" removes it.
 * Results:
 *   run: a dictionary of "down", "up", "conflicts" (counts) and "notes" (a
 *   list of sentences for the user). status: a dictionary of "state"
 *   (synced, pending, offline or error), "reason", "pending", "conflicts"
 *   and "when" (seconds since 1970 of the last sync, 0 for never).
 *   discover: a list of {url name kinds}, kinds a list of "events" and
 *   "tasks". refresh: a dictionary of "asked" (whether the feed was asked),
 *   "changed" (whether the copy was replaced), "entries" and "notes".
 *   secret available: 1 or 0; store and clear: "".
 *   Errors: "invalid arguments to vost_sync", or why the sync,
 *   the state or the discovery failed (never holding the password).
 * Side effects:
 *   run and refresh write FILE, its backup and its sync state, and talk to
 *   the server; subscribe writes FILE; secret store and clear change the
 *   user's keyring.
 */
int SyncCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  if (argc == 3 && std::strcmp(argv[1], "run") == 0) return SyncRun(interp, argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "status") == 0) return SyncStatusOf(interp, argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "discover") == 0) return SyncDiscover(interp, argc, argv);
  if ((argc == 3 || (argc == 4 && std::strcmp(argv[3], "-force") == 0)) &&
      std::strcmp(argv[1], "refresh") == 0)
    return SyncRefresh(interp, argv[2], argc == 4);
  if (argc >= 3 && std::strcmp(argv[1], "secret") == 0) return SyncSecret(interp, argc, argv);
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "subscribe") == 0)
    return SyncSubscribe(interp, argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  return result_error(interp, "invalid arguments to vost_sync");
}

}  // namespace vost
