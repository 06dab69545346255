// An HTTP(S) client for talking to calendar servers: one connection reused
// across requests, Basic or Digest authentication, TLS certificates verified
// (with an optional extra CA file), and messages that name the server and the
// user but never the password.
#ifndef VOST_SYNC_HTTP_H_
#define VOST_SYNC_HTTP_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vost {
namespace sync {

struct HttpRequest {
  std::string method;  // GET, PUT, DELETE, PROPFIND, REPORT...
  std::string url;     // absolute http:// or https:// URL
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct HttpResponse {
  int status = 0;
  // Header names in lower case; a repeated header keeps its last value.
  std::map<std::string, std::string> headers;
  std::string body;
  // The URL finally answered, after redirects.
  std::string url;

  // The value of header `name` (lower case), or "".
  std::string header(const std::string& name) const;
};

struct HttpSettings {
  std::string user;
  std::string password;  // never written anywhere, never part of a message
  std::string ca_file;   // an extra CA certificate file; "" for none
  // Whether http:// may be used to a server that is not on this machine.
  bool allow_plain_http = false;
  // A server that sends nothing for this long is given up.
  long timeout_seconds = 60;
};

// Sends requests. The interface lets tests put faults between this program
// and the server.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Sends `request` and waits for the whole answer. False, with a message
  // for the user in `error`, when no answer came (no connection, a
  // certificate that does not verify, a timeout); any HTTP status counts as
  // an answer.
  virtual bool send(const HttpRequest& request, HttpResponse& response, std::string& error) = 0;
  // How many requests were sent so far.
  int requests() const { return requests_; }

 protected:
  int requests_ = 0;
};

// Whether `url` may be used under `settings`: http:// or https:// (webcal://
// is taken as https://), with no user name or password inside it, and
// http:// only to this machine (localhost, 127.0.0.0/8, ::1) unless plain
// HTTP is allowed. False with the reason in `error`.
bool check_url(const std::string& url, const HttpSettings& settings, std::string& error);

// `url` with webcal:// turned into https://.
std::string normal_url(const std::string& url);

// The scheme, host and port of `url` ("https://example.org:8443"), and its
// host alone.
std::string url_origin(const std::string& url);
std::string url_host(const std::string& url);
// The path of `url` from its first "/" after the host ("/" when none).
std::string url_path(const std::string& url);
// `href` (an absolute URL, an absolute path or a path relative to `base`)
// as an absolute URL.
std::string resolve_url(const std::string& base, const std::string& href);

// A client over libcurl. Null, with the reason in `error`, when libcurl
// cannot be set up.
std::unique_ptr<HttpClient> make_http_client(const HttpSettings& settings, std::string& error);

// The client for a sync run: make_http_client, wrapped in the fault plan of
// the environment variable VOST_SYNC_FAULTS when it is set. That plan is
// for tests: a comma-separated list of N:KIND, where request number N (from
// 1) meets KIND instead of an ordinary answer: "500" or "412" (answered so
// without reaching the server), "drop" (the connection is lost before the
// request goes out), "timeout", "garbage" (the request reaches the server
// and its answer is replaced by a malformed body), "kill" (the program ends
// before the request goes out), "killafter" (the program ends right
// after the server has answered) or "delayMS" (the request goes out MS
// milliseconds late, as to a slow server).
std::unique_ptr<HttpClient> make_sync_client(const HttpSettings& settings, std::string& error);

}  // namespace sync
}  // namespace vost

#endif  // VOST_SYNC_HTTP_H_
