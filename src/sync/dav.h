// The WebDAV and CalDAV conversation with a calendar server: finding the
// user's calendars, listing a collection's entries with their ETags (in full
// or by a sync token), fetching entries, and conditional writes and deletes.
#ifndef VOST_SYNC_DAV_H_
#define VOST_SYNC_DAV_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sync/http.h"

namespace vost {
namespace sync {

// One property of a multistatus answer, by its local name (namespaces are
// not told apart: the names used here do not clash).
struct DavProp {
  int status = 200;                     // of its propstat
  std::string text;                     // text content, trimmed
  std::vector<std::string> hrefs;       // href elements inside it
  std::vector<std::string> elements;    // local names of the elements inside it
  std::vector<std::string> components;  // name attributes of comp elements
};

struct DavResponse {
  std::string href;
  int status = 0;  // of the response itself (0 when it has propstats instead)
  std::map<std::string, DavProp> props;
  // The property `name` when its propstat said 200, else null.
  const DavProp* prop(const std::string& name) const;
};

struct Multistatus {
  std::vector<DavResponse> responses;
  std::string sync_token;
};

// Reads a DAV:multistatus body. False, with the reason in `error`, when it
// is not well-formed XML or not a multistatus, or a response lacks its href.
bool parse_multistatus(const std::string& body, Multistatus& out, std::string& error);

// Undoes percent-encoding in a path, so that two spellings of one path
// compare equal.
std::string decode_path(const std::string& path);

struct CalendarInfo {
  std::string url;
  std::string name;
  bool events = true;
  bool todos = true;
};

// An entry's address and version as a listing gives them.
struct EntryVersion {
  std::string href;  // the decoded path
  std::string etag;
};

struct EntryData {
  std::string href;
  std::string etag;
  std::string data;  // iCalendar text
};

enum class WriteResult { kDone, kPreconditionFailed, kGone, kError };

class DavClient {
 public:
  // `user` only names the account in messages.
  DavClient(HttpClient& http, std::string user) : http_(http), user_(std::move(user)) {}

  // The calendars of the user at `server`: from `server` itself when it is
  // a calendar or a principal, else through /.well-known/caldav, the
  // current-user-principal and its calendar-home-set.
  bool discover(const std::string& server, std::vector<CalendarInfo>& out, std::string& error);

  // Every entry of the calendar collection `url` with its ETag (PROPFIND of
  // depth 1).
  bool list(const std::string& url, std::vector<EntryVersion>& out, std::string& error);

  enum class SyncAnswer { kDone, kTokenInvalid, kUnsupported, kError };
  // The changes since `token` ("" for all entries): changed and new entries
  // in `changed`, removed ones in `removed`, and the next token.
  SyncAnswer sync_collection(const std::string& url, const std::string& token,
                             std::vector<EntryVersion>& changed, std::vector<std::string>& removed,
                             std::string& next_token, std::string& error);

  // The entries at `hrefs` (paths in `url`'s collection); entries that are
  // gone are left out.
  bool multiget(const std::string& url, const std::vector<std::string>& hrefs,
                std::vector<EntryData>& out, std::string& error);

  // PUT of `data` at `href`: only over the version `etag`, or, when `etag`
  // is empty, only where no entry is. `new_etag` is the server's ETag for
  // what it stored, "" when it does not say.
  WriteResult put(const std::string& url, const std::string& href, const std::string& data,
                  const std::string& etag, std::string& new_etag, std::string& error);
  // DELETE of `href`, only when it is still at version `etag`.
  WriteResult remove(const std::string& url, const std::string& href, const std::string& etag,
                     std::string& error);
  // GET of one entry.
  WriteResult get(const std::string& url, const std::string& href, EntryData& out,
                  std::string& error);

 private:
  bool request(const std::string& method, const std::string& url, const std::string& depth,
               const std::string& body, HttpResponse& response, std::string& error);
  bool multistatus(const std::string& method, const std::string& url, const std::string& depth,
                   const std::string& body, Multistatus& out, HttpResponse& response,
                   std::string& error);
  bool calendars_in(const std::string& home, std::vector<CalendarInfo>& out, std::string& error);
  // Sends a conditional PUT or DELETE and reads its outcome: 412 a version
  // that no longer matches, 404 or 410 an entry gone.
  WriteResult send_write(const HttpRequest& r, HttpResponse& response, std::string& error);

  HttpClient& http_;
  std::string user_;
};

// The message for an HTTP status that was not expected.
std::string status_message(const HttpResponse& response, const std::string& method,
                           const std::string& user);

}  // namespace sync
}  // namespace vost

#endif  // VOST_SYNC_DAV_H_
