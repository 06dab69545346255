// The HTTP client over libcurl, and the test fault plan.
#include "sync/http.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vost {
namespace sync {

// The lookup is by the stored name, and collect_header stores names in lower case, so ask for
// "www-authenticate" and not "WWW-Authenticate". A header that is absent and one with an empty
// value both give "".
std::string HttpResponse::header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool starts_with_nocase(const std::string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return s.size() >= n && lower(s.substr(0, n)) == prefix;
}

// The part of `url` between "//" and the path: [user@]host[:port].
std::string authority(const std::string& url) {
  const size_t start = url.find("//");
  if (start == std::string::npos) return "";
  const size_t end = url.find_first_of("/?#", start + 2);
  return url.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
}

bool is_loopback(const std::string& host) {
  const std::string h = lower(host);
  if (h == "localhost" || h == "::1" || h == "[::1]") return true;
  if (h.compare(0, 4, "127.") != 0) return false;
  // Digits and dots alone may follow, so that a DNS name such as "127.example.com" does not count
  // as this machine.
  for (char c : h)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
  return true;
}

}  // namespace

std::string normal_url(const std::string& url) {
  if (starts_with_nocase(url, "webcal://")) return "https://" + url.substr(9);
  if (starts_with_nocase(url, "webcals://")) return "https://" + url.substr(10);
  return url;
}

std::string url_host(const std::string& url) {
  std::string a = authority(url);
  // The last '@' ends the user part, so an '@' inside a password does not cut the host short.
  const size_t at = a.rfind('@');
  if (at != std::string::npos) a = a.substr(at + 1);
  // An IPv6 address has colons of its own, so it ends at its bracket and not at the first colon:
  // "[::1]:8080" gives "[::1]", brackets kept.
  if (!a.empty() && a[0] == '[') {
    const size_t close = a.find(']');
    return a.substr(0, close == std::string::npos ? std::string::npos : close + 1);
  }
  return a.substr(0, a.find(':'));
}

std::string url_origin(const std::string& url) {
  const size_t start = url.find("//");
  if (start == std::string::npos) return "";
  return url.substr(0, start + 2) + authority(url);
}

// Text without "//" is taken to be a path already and returned as it is. An address that stops
// after the host gives "/", and a query stays part of the result.
std::string url_path(const std::string& url) {
  const size_t start = url.find("//");
  if (start == std::string::npos) return url;
  const size_t path = url.find('/', start + 2);
  return path == std::string::npos ? "/" : url.substr(path);
}

std::string resolve_url(const std::string& base, const std::string& href) {
  if (starts_with_nocase(href, "http://") || starts_with_nocase(href, "https://")) return href;
  if (!href.empty() && href[0] == '/') return url_origin(base) + href;
  std::string dir = base.substr(0, base.find_first_of("?#"));
  const size_t slash = dir.rfind('/');
  if (slash != std::string::npos && slash > dir.find("//") + 1) dir = dir.substr(0, slash + 1);
  return dir + href;
}

bool check_url(const std::string& url, const HttpSettings& settings, std::string& error) {
  const std::string u = normal_url(url);
  const bool https = starts_with_nocase(u, "https://");
  if (!https && !starts_with_nocase(u, "http://")) {
    error = "not a web address (http://, https:// or webcal://): " + url;
    return false;
  }
  const std::string host = url_host(u);
  if (host.empty()) {
    error = "the address names no server: " + url;
    return false;
  }
  if (authority(u).find('@') != std::string::npos) {
    error = "the address holds a user name or password; give the user as SyncUser and the "
            "password in the netrc file instead";
    return false;
  }
  if (!https && !settings.allow_plain_http && !is_loopback(host)) {
    error = "refusing unencrypted http:// to " + host +
            ": use https://, or allow plain HTTP for this calendar (SyncAllowHttp)";
    return false;
  }
  return true;
}

namespace {

// Curl may hand over a body in several pieces, hence the append. Returning fewer bytes than were
// given would make curl abort the transfer.
size_t collect_body(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

// Curl calls this once for each header line, status lines included. Names are stored in lower case
// and values without surrounding blanks or the line end; when a name repeats, the last value
// replaces the earlier one.
size_t collect_header(char* data, size_t size, size_t n, void* user) {
  auto* response = static_cast<HttpResponse*>(user);
  std::string line(data, size * n);
  if (line.compare(0, 5, "HTTP/") == 0) {
    response->headers.clear();  // a new answer after a redirect or a challenge
    return size * n;
  }
  const size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    const size_t first = value.find_first_not_of(" \t");
    const size_t last = value.find_last_not_of(" \t\r\n");
    // A value of blanks alone has no first character to start from and is stored as "".
    value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
    response->headers[lower(line.substr(0, colon))] = value;
  }
  return size * n;
}

class CurlClient : public HttpClient {
 public:
  // Takes over the curl handle, which the destructor frees, and keeps its own copy of the
  // settings.
  CurlClient(CURL* curl, const HttpSettings& settings) : curl_(curl), settings_(settings) {}
  ~CurlClient() override {
    curl_easy_cleanup(curl_);
    // Wipe the password from memory that stays with the process.
    std::fill(settings_.password.begin(), settings_.password.end(), '\0');
  }

  bool send(const HttpRequest& request, HttpResponse& response, std::string& error) override;

 private:
  // send() counts each call, so the count is taken back first and the repeat with Digest stays one
  // request in requests_.
  bool send_again(const HttpRequest& request, HttpResponse& response, std::string& error) {
    requests_--;
    return send(request, response, error);
  }

  CURL* curl_;
  HttpSettings settings_;
  // Both schemes together mean that the server's choice is not known yet; send() narrows this to
  // one after a successful answer that followed a challenge.
  long auth_ = CURLAUTH_BASIC | CURLAUTH_DIGEST;
  bool digestSeen_ = false;
};

// True means that the server answered, whatever the status, so callers must look at
// response.status for a 404 or 500. False means that the address was refused or the transfer
// failed, with the reason in `error`.
bool CurlClient::send(const HttpRequest& request, HttpResponse& response, std::string& error) {
  requests_++;
  // Clears what an earlier answer left, which on the Digest repeat is the body and headers of the
  // 401.
  response = HttpResponse();
  if (!check_url(request.url, settings_, error)) return false;
  const std::string url = normal_url(request.url);
  const std::string host = url_host(url);
  CURL* c = curl_;
  // The handle is reused, so options of the previous request, such as its method and body, must
  // go. Curl keeps its open connections across a reset.
  curl_easy_reset(c);
  char errbuf[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Without this curl may use signals for timeouts, which does not go well with threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect must not take an https request on to plain http unless the settings allow that.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, settings_.allow_plain_http ||
                                                           url.compare(0, 5, "http:") == 0
                                                       ? "http,https"
                                                       : "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Keep the method (PROPFIND, REPORT) across every kind of redirect.
  curl_easy_setopt(c, CURLOPT_POSTREDIR, CURL_REDIR_POST_ALL);
  // Connecting gets at most 15 seconds: a timeout of 60 gives 15, a timeout of 10 gives 10.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, settings_.timeout_seconds < 15 ? settings_.timeout_seconds : 15L);
  // The timeout is on stalling, not on total time: the transfer ends when it stays below 1 byte a
  // second for timeout_seconds, so a long download that keeps moving is not cut off.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, settings_.timeout_seconds);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings_.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_USERAGENT, "vost/2.2");
  // Over TLS or to this machine the password may go with the first request
  // (Basic), which saves the round trip of a challenge; a server that asks
  // for Digest instead gets it from the second request on. Elsewhere the
  // server's challenge comes first, so that a server that takes Digest
  // never sees the password.
  long auth = auth_;
  if (auth == (CURLAUTH_BASIC | CURLAUTH_DIGEST) && !digestSeen_ &&
      (url.compare(0, 6, "https:") == 0 || is_loopback(host)))
    auth = CURLAUTH_BASIC;
  if (!settings_.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, auth);
  }
  if (request.method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // Curl does not copy the body, so request.body must stay unchanged until curl_easy_perform
    // returns. The explicit size lets it hold zero bytes. Curl labels such a body as form data
    // unless the request's headers carry a Content-Type.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_slist* headers = nullptr;
  for (const auto& h : request.headers)
    headers = curl_slist_append(headers, (h.first + ": " + h.second).c_str());
  // A name with nothing after the colon removes curl's own header, so curl does not wait for a
  // "100 Continue" before sending a larger body.
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &response);

  const CURLcode code = curl_easy_perform(c);
  // Curl uses the list without copying it, so it can be freed only after the transfer, and here
  // that happens before any of the returns below.
  curl_slist_free_all(headers);
  if (code != CURLE_OK) {
    switch (code) {
      case CURLE_COULDNT_RESOLVE_HOST:
        error = "could not find the server " + host;
        break;
      case CURLE_COULDNT_CONNECT:
        error = "could not connect to " + host + ": the server is not reachable";
        break;
      case CURLE_OPERATION_TIMEDOUT:
        error = "the server " + host + " did not answer in time";
        break;
      case CURLE_PEER_FAILED_VERIFICATION:
        error = "the certificate of " + host + " could not be verified (" + errbuf + ")";
        break;
      case CURLE_SSL_CACERT_BADFILE:
        error = "could not read the CA certificate file " + settings_.ca_file;
        break;
      case CURLE_SSL_CONNECT_ERROR:
        error = "could not make a secure connection to " + host + " (" + errbuf + ")";
        break;
      default:
        error = "connection to " + host + " failed: " +
                (errbuf[0] != '\0' ? std::string(errbuf) : curl_easy_strerror(code));
        break;
    }
    return false;
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  // This applies when Basic was sent ahead of any challenge and refused by a server that offers
  // Digest. Setting digestSeen_ before the repeat keeps both schemes enabled there and stops a
  // second repeat, so the recursion is one level deep.
  if (status == 401 && auth == CURLAUTH_BASIC && auth_ != CURLAUTH_BASIC && !digestSeen_ &&
      lower(response.header("www-authenticate")).find("digest") != std::string::npos) {
    // The server wants Digest: ask again, letting curl answer its challenge.
    digestSeen_ = true;
    return send_again(request, response, error);
  }
  char* effective = nullptr;
  // The address after redirects. The string belongs to the curl handle, so it is copied into the
  // response.
  curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective);
  response.url = effective != nullptr ? effective : url;
  if (status >= 200 && status < 300 && auth_ == (CURLAUTH_BASIC | CURLAUTH_DIGEST) &&
      !settings_.user.empty()) {
    // Once the server has said which scheme it takes, use that one from the
    // start, which saves the round trip of a challenge on every request.
    long avail = 0;
    // The schemes come from a 401 during this transfer. When Basic was accepted at once there was
    // none, `avail` is 0 and auth_ stays undecided, so the next request chooses again by its
    // address. Digest wins when both are offered.
    curl_easy_getinfo(c, CURLINFO_HTTPAUTH_AVAIL, &avail);
    if (avail & CURLAUTH_DIGEST)
      auth_ = CURLAUTH_DIGEST;
    else if (avail & CURLAUTH_BASIC)
      auth_ = CURLAUTH_BASIC;
  }
  return true;
}

// The fault plan of VOST_SYNC_FAULTS around a real client.
class FaultyClient : public HttpClient {
 public:
  FaultyClient(std::unique_ptr<HttpClient> inner, std::map<int, std::string> plan)
      : inner_(std::move(inner)), plan_(std::move(plan)) {}

  bool send(const HttpRequest& request, HttpResponse& response, std::string& error) override {
    // The count goes up before the lookup, so plan entry 1 means the first request. Requests
    // answered by a fault below do not reach the inner client or its count.
    requests_++;
    const auto it = plan_.find(requests_);
    const std::string kind = it == plan_.end() ? "" : it->second;
    response = HttpResponse();
    // _exit ends the process at once, without destructors or exit handlers, as a crash would. Here
    // the request has not been sent; "killafter" below ends it once the inner client has returned,
    // when the server may already have carried out a write.
    if (kind == "kill") _exit(99);
    // An error status is still an answer, so this returns true, as CurlClient does.
    if (kind == "500" || kind == "412" || kind == "503") {
      response.status = std::atoi(kind.c_str());
      response.url = request.url;
      response.body = "injected fault";
      return true;
    }
    // "drop" and "timeout" use the same wording as CurlClient, so callers see the messages of a
    // real failure.
    if (kind == "drop") {
      error = "could not connect to " + url_host(request.url) + ": the server is not reachable";
      return false;
    }
    if (kind == "timeout") {
      error = "the server " + url_host(request.url) + " did not answer in time";
      return false;
    }
    // "delayMS": a slow server, answering MS milliseconds late.
    if (kind.compare(0, 5, "delay") == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(kind.c_str() + 5)));
    const bool ok = inner_->send(request, response, error);
    if (kind == "killafter") _exit(99);
    // A body cut off in the middle of an element, which parse_multistatus refuses as not
    // well-formed. The status and headers stay those of the real answer.
    if (ok && kind == "garbage") response.body = "<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\"><response><href>";
    return ok;
  }

 private:
  std::unique_ptr<HttpClient> inner_;
  std::map<int, std::string> plan_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(const HttpSettings& settings, std::string& error) {
  // The static makes the global setup run once per process, on the first call. Its result is kept,
  // so after a failure each later call fails too.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  CURL* curl = initialised ? curl_easy_init() : nullptr;
  if (curl == nullptr) {
    error = "could not set up the network library";
    return nullptr;
  }
  return std::make_unique<CurlClient>(curl, settings);
}

// Without a fault plan in the environment this is the plain client, or null with `error` set when
// that could not be made.
std::unique_ptr<HttpClient> make_sync_client(const HttpSettings& settings, std::string& error) {
  std::unique_ptr<HttpClient> client = make_http_client(settings, error);
  const char* plan_text = std::getenv("VOST_SYNC_FAULTS");
  if (client == nullptr || plan_text == nullptr || *plan_text == '\0') return client;
  std::map<int, std::string> plan;
  std::string text = plan_text;
  size_t pos = 0;
  // "3:drop,5:delay200" gives plan[3] = "drop" and plan[5] = "delay200". The last entry sets `end`
  // to the text's size, so `pos` passes it and the loop stops. An entry without a colon is
  // skipped, as is the empty one after a trailing comma, and a repeated number keeps its last
  // fault.
  while (pos <= text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(pos, end - pos);
    const size_t colon = entry.find(':');
    if (colon != std::string::npos) plan[std::atoi(entry.substr(0, colon).c_str())] = entry.substr(colon + 1);
    pos = end + 1;
  }
  return std::make_unique<FaultyClient>(std::move(client), std::move(plan));
}

}  // namespace sync
}  // namespace vost
