// WebDAV XML over libxml2, and the CalDAV requests.
#include "sync/dav.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

namespace vost {
namespace sync {

// A property the server reported with a failing status looks the same as an absent one: 200 / 100
// is 2 and is returned, 404 / 100 is 4 and gives null. The pointer leads into props and lasts only
// as long as its entry there.
const DavProp* DavResponse::prop(const std::string& name) const {
  const auto it = props.find(name);
  return it != props.end() && it->second.status / 100 == 2 ? &it->second : nullptr;
}

namespace {

const char* local_name(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// Compares the name without its namespace, so the prefix a server picks (d:href, D:href or plain
// href) makes no difference.
bool is(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && std::strcmp(local_name(n), name) == 0;
}

std::string trimmed(std::string s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  // Text of nothing but white space has no first character to start from and gives "".
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

std::string text_of(const xmlNode* n) {
  // libxml2 hands back a copy that the caller owns, so it is freed once the string holds the text.
  xmlChar* t = xmlNodeGetContent(n);
  std::string out = t != nullptr ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  return out;
}

// "HTTP/1.1 404 Not Found" -> 404.
int status_code(const std::string& line) {
  const size_t space = line.find(' ');
  // atoi stops at the first non-digit, which cuts off the reason phrase. A line without a space
  // gives 0, which DavResponse::prop treats as a failure.
  return space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
}

// Walks all descendants depth first and flattens them into the lists of `prop`, in document order.
// A resourcetype holding collection and calendar gives elements {"collection", "calendar"}; the
// nesting is lost, but the callers only ask whether a name occurs.
void collect_inside(const xmlNode* n, DavProp& prop) {
  for (const xmlNode* k = n->children; k != nullptr; k = k->next) {
    if (k->type != XML_ELEMENT_NODE) continue;
    prop.elements.push_back(local_name(k));
    if (is(k, "href")) prop.hrefs.push_back(trimmed(text_of(k)));
    if (is(k, "comp")) {
      // The component's kind stands in an attribute, as in <comp name="VEVENT"/>, not in the text.
      // xmlGetProp returns a copy to be freed, or null when the attribute is absent.
      xmlChar* name = xmlGetProp(k, reinterpret_cast<const xmlChar*>("name"));
      if (name != nullptr) prop.components.push_back(reinterpret_cast<const char*>(name));
      xmlFree(name);
    }
    collect_inside(k, prop);
  }
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string xml_escape(const std::string& s) {
  std::string out;
  // Each input character is handled once, so the & of an entity just written is not escaped again.
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Percent-encodes what may not stand in a path as it is.
std::string encode_path(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a byte such as 0xC3 must give the indexes 12 and 3 below, and
  // isalnum takes no negative values.
  for (unsigned char c : path) {
    // The slash is kept, so a whole path can be passed. The percent sign is not in the list, so
    // the input must be a decoded path: "/a%20b" would become "/a%2520b".
    if (std::isalnum(c) || std::strchr("/-._~!$&'()*+,;=:@", c) != nullptr) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

}  // namespace

// Gives the form in which this client compares paths, since servers differ in what they encode and
// in whether an href is a full URL or a bare path. It decodes once: "%2541" gives "%41", not "A".
std::string decode_path(const std::string& path) {
  std::string p = path;
  // A full URL: keep its path.
  if (p.compare(0, 7, "http://") == 0 || p.compare(0, 8, "https://") == 0) p = url_path(p);
  std::string out;
  for (size_t i = 0; i < p.size(); i++) {
    // A percent sign without two hex digits after it is copied as it is. "%2F" gives 2 * 16 + 15 =
    // 47, the slash.
    if (p[i] == '%' && i + 2 < p.size() && hex(p[i + 1]) >= 0 && hex(p[i + 2]) >= 0) {
      out += static_cast<char>(hex(p[i + 1]) * 16 + hex(p[i + 2]));
      i += 2;
    } else {
      out += p[i];
    }
  }
  return out;
}

// Copies everything it needs out of the libxml2 tree into `out`, so the tree can be freed before
// returning. On failure `out` is empty and `error` holds a reason without the host, which the
// callers put in front.
bool parse_multistatus(const std::string& body, Multistatus& out, std::string& error) {
  out = Multistatus();
  // No network access and no entity expansion: the server's XML is data.
  xmlDoc* doc = xmlReadMemory(body.data(), static_cast<int>(body.size()), "answer.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) {
    error = "the server's answer is not well-formed XML";
    return false;
  }
  const xmlNode* root = xmlDocGetRootElement(doc);
  if (root == nullptr || !is(root, "multistatus")) {
    xmlFreeDoc(doc);
    error = "the server's answer is not a WebDAV multistatus";
    return false;
  }
  bool ok = true;
  for (const xmlNode* r = root->children; r != nullptr; r = r->next) {
    if (is(r, "sync-token")) out.sync_token = trimmed(text_of(r));
    if (!is(r, "response")) continue;
    DavResponse response;
    bool has_href = false;
    for (const xmlNode* k = r->children; k != nullptr; k = k->next) {
      // Only the first href is the address of the response.
      if (is(k, "href") && !has_href) {
        response.href = trimmed(text_of(k));
        has_href = true;
      } else if (is(k, "status")) {
        response.status = status_code(trimmed(text_of(k)));
      } else if (is(k, "propstat")) {
        int status = 200;
        // The status may stand after the prop element within a propstat, so it is looked up in a
        // pass of its own before any property is stored. Without a status element the properties
        // count as 200.
        for (const xmlNode* s = k->children; s != nullptr; s = s->next)
          if (is(s, "status")) status = status_code(trimmed(text_of(s)));
        for (const xmlNode* s = k->children; s != nullptr; s = s->next) {
          if (!is(s, "prop")) continue;
          for (const xmlNode* p = s->children; p != nullptr; p = p->next) {
            if (p->type != XML_ELEMENT_NODE) continue;
            DavProp prop;
            prop.status = status;
            prop.text = text_of(p);
            // Calendar data keeps its exact text, line ends included; other values, such as an
            // etag laid out on its own line, lose the white space around them.
            if (!is(p, "calendar-data")) prop.text = trimmed(prop.text);
            collect_inside(p, prop);
            // Keyed by the name without namespace; if the same name comes again in this response,
            // the later one replaces it.
            response.props[local_name(p)] = prop;
          }
        }
      }
    }
    // One response without an address rejects the whole answer, so callers don't act on a partial
    // list.
    if (!has_href || response.href.empty()) {
      ok = false;
      break;
    }
    out.responses.push_back(std::move(response));
  }
  xmlFreeDoc(doc);
  if (!ok) {
    out = Multistatus();
    error = "the server's multistatus answer holds a response without an address";
  }
  return ok;
}

// Needs response.url to be filled in, because the host and path in the text come from it; the
// methods that send requests see to that before they call this.
std::string status_message(const HttpResponse& response, const std::string& method,
                           const std::string& user) {
  const std::string where = url_host(response.url);
  switch (response.status) {
    case 401:
      return "the server " + where + " refused the user name or password" +
             (user.empty() ? std::string(" (no user is set: SyncUser)") : " for " + user);
    case 403:
      return "the server " + where + " does not allow " + method + " of " +
             decode_path(url_path(response.url));
    case 404:
      return "the server " + where + " has nothing at " + decode_path(url_path(response.url));
    default:
      return "the server " + where + " answered " + std::to_string(response.status) + " to " +
             method + " of " + decode_path(url_path(response.url));
  }
}

// True means only that an answer came, whatever its status; the callers judge the status
// themselves. An empty `depth` or `body` leaves out its header.
bool DavClient::request(const std::string& method, const std::string& url,
                        const std::string& depth, const std::string& body, HttpResponse& response,
                        std::string& error) {
  HttpRequest r;
  r.method = method;
  r.url = url;
  r.body = body;
  if (!depth.empty()) r.headers.push_back({"Depth", depth});
  if (!body.empty()) r.headers.push_back({"Content-Type", "application/xml; charset=utf-8"});
  if (!http_.send(r, response, error)) return false;
  // The callers resolve relative hrefs against response.url, so it must not stay empty.
  if (response.url.empty()) response.url = url;
  return true;
}

// `response` is an output on failure too: discover reads its status to tell a 401 from other
// failures.
bool DavClient::multistatus(const std::string& method, const std::string& url,
                            const std::string& depth, const std::string& body, Multistatus& out,
                            HttpResponse& response, std::string& error) {
  if (!request(method, url, depth, body, response, error)) return false;
  if (response.status != 207) {
    error = status_message(response, method, user_);
    return false;
  }
  if (!parse_multistatus(response.body, out, error)) {
    // `error` holds the parser's reason here and becomes the tail of the longer message.
    error = "the server " + url_host(url) + " sent a malformed answer to " + method + ": " + error;
    return false;
  }
  return true;
}

// Appends to `out` without clearing it. Success with nothing appended is possible, when the
// collection holds no calendars.
bool DavClient::calendars_in(const std::string& home, std::vector<CalendarInfo>& out,
                             std::string& error) {
  static const std::string body = std::string(kXmlHead) +
      "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
      "<d:resourcetype/><d:displayname/><c:supported-calendar-component-set/>"
      "</d:prop></d:propfind>";
  Multistatus ms;
  HttpResponse response;
  if (!multistatus("PROPFIND", home, "1", body, ms, response, error)) return false;
  for (const DavResponse& r : ms.responses) {
    const DavProp* type = r.prop("resourcetype");
    if (type == nullptr) continue;
    bool calendar = false;
    for (const std::string& e : type->elements) calendar |= e == "calendar";
    if (!calendar) continue;
    CalendarInfo info;
    // The base is the URL of the answer, not `home`, as the hrefs are relative to the address that
    // answered.
    info.url = resolve_url(response.url, r.href);
    const DavProp* name = r.prop("displayname");
    info.name = name != nullptr && !name->text.empty() ? name->text : decode_path(r.href);
    const DavProp* comps = r.prop("supported-calendar-component-set");
    // A server that names the component set limits the calendar to it; otherwise `info` keeps its
    // initial flags. A set with only VJOURNAL turns both flags off, and the calendar is left out
    // below.
    if (comps != nullptr && !comps->components.empty()) {
      info.events = info.todos = false;
      for (const std::string& c : comps->components) {
        info.events |= c == "VEVENT";
        info.todos |= c == "VTODO";
      }
    }
    if (info.events || info.todos) out.push_back(info);
  }
  return true;
}

// Goes from an address to its calendars in up to three steps: the address may be a calendar, may
// name the calendar home, or may name the user's principal, which in turn names the home. Each
// start is tried until one leads somewhere; calendars_in then lists the home.
bool DavClient::discover(const std::string& server, std::vector<CalendarInfo>& out,
                         std::string& error) {
  out.clear();
  static const std::string body = std::string(kXmlHead) +
      "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
      "<d:resourcetype/><d:displayname/><d:current-user-principal/><c:calendar-home-set/>"
      "<c:supported-calendar-component-set/></d:prop></d:propfind>";
  // Where to start: the address itself, then the well-known one.
  std::vector<std::string> starts = {server};
  const std::string well_known = url_origin(server) + "/.well-known/caldav";
  if (server != well_known) starts.push_back(well_known);
  std::string first_error;
  for (const std::string& start : starts) {
    Multistatus ms;
    HttpResponse response;
    std::string e;
    if (!multistatus("PROPFIND", start, "0", body, ms, response, e)) {
      // The first failure is the one reported, as it concerns the address the user gave. A 401
      // replaces it, and ends the search, since it tells the user what to correct.
      if (response.status == 401 || first_error.empty()) first_error = e;
      if (response.status == 401) break;
      continue;
    }
    if (ms.responses.empty()) continue;
    const DavResponse& r = ms.responses[0];
    const std::string here = response.url;
    // A calendar itself.
    if (const DavProp* type = r.prop("resourcetype")) {
      for (const std::string& t : type->elements) {
        if (t != "calendar") continue;
        std::vector<CalendarInfo> one;
        // Depth 1 on the calendar itself also returns the calendar's own response, which brings
        // its name and component set; the loop below keeps just that one.
        if (!calendars_in(here, one, error)) return false;
        for (CalendarInfo& c : one)
          if (decode_path(url_path(c.url)) == decode_path(url_path(here))) out.push_back(c);
        if (out.empty()) out.push_back({here, decode_path(url_path(here)), true, true});
        return true;
      }
    }
    std::string home;
    if (const DavProp* h = r.prop("calendar-home-set"); h != nullptr && !h->hrefs.empty())
      home = resolve_url(here, h->hrefs[0]);
    if (home.empty()) {
      const DavProp* p = r.prop("current-user-principal");
      // Neither a home nor a principal here, so the next start gets its turn. Once a principal is
      // named, a failed request to it ends the search instead.
      if (p == nullptr || p->hrefs.empty()) continue;
      const std::string principal = resolve_url(here, p->hrefs[0]);
      Multistatus pm;
      HttpResponse pr;
      if (!multistatus("PROPFIND", principal, "0", body, pm, pr, error)) return false;
      if (pm.responses.empty()) continue;
      const DavProp* h = pm.responses[0].prop("calendar-home-set");
      if (h == nullptr || h->hrefs.empty()) {
        error = "the server " + url_host(server) + " names no calendar home for this user";
        return false;
      }
      // Relative to the principal's answer, which may have another path than `here`.
      home = resolve_url(pr.url, h->hrefs[0]);
    }
    return calendars_in(home, out, error);
  }
  // first_error is empty when the starts did answer but led to no calendar home.
  error = first_error.empty() ? "no calendars found at " + server : first_error;
  return false;
}

// Depth 1 asks for the collection and its direct members. The paths handed out are decoded, the
// form that multiget, put, remove and get expect as href.
bool DavClient::list(const std::string& url, std::vector<EntryVersion>& out, std::string& error) {
  out.clear();
  static const std::string body = std::string(kXmlHead) +
      "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>";
  Multistatus ms;
  HttpResponse response;
  if (!multistatus("PROPFIND", url, "1", body, ms, response, error)) return false;
  const std::string self = decode_path(url_path(url));
  for (const DavResponse& r : ms.responses) {
    const std::string path = decode_path(r.href);
    // The answer includes the collection itself, which is no entry. Servers differ on the closing
    // slash, so "/cal" and "/cal/" count as the same path.
    if (path == self || path + "/" == self || path == self + "/") continue;
    const DavProp* type = r.prop("resourcetype");
    if (type != nullptr && !type->elements.empty()) continue;  // a collection inside
    const DavProp* etag = r.prop("getetag");
    out.push_back({path, etag != nullptr ? etag->text : ""});
  }
  return true;
}

// Asks for what changed since `token`; an empty token asks for the complete state. On
// kTokenInvalid the caller has to list afresh, and on kUnsupported do without this report.
// `next_token` is written only with kDone, so after a failure the caller's old token is still good
// for another try.
DavClient::SyncAnswer DavClient::sync_collection(const std::string& url, const std::string& token,
                                                 std::vector<EntryVersion>& changed,
                                                 std::vector<std::string>& removed,
                                                 std::string& next_token, std::string& error) {
  changed.clear();
  removed.clear();
  const std::string body = std::string(kXmlHead) +
      "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>" + xml_escape(token) +
      "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
      "</d:sync-collection>";
  HttpResponse response;
  if (!request("REPORT", url, "", body, response, error)) return SyncAnswer::kError;
  if (response.status != 207) {
    // A token the server no longer knows is refused with 403 or 409 and
    // DAV:valid-sync-token, by some servers with other codes, 500 among
    // them; listing every entry afresh is right in each case.
    if (!token.empty() && response.status != 401 && response.status >= 400)
      return SyncAnswer::kTokenInvalid;
    // Without a token there is nothing to be out of date, so these codes mean that the report
    // itself is not available. Others, such as 500 or 401, are plain errors here.
    if (token.empty() && (response.status == 400 || response.status == 403 ||
                          response.status == 405 || response.status == 415 ||
                          response.status == 501 || response.status == 409))
      return SyncAnswer::kUnsupported;
    error = status_message(response, "REPORT", user_);
    return SyncAnswer::kError;
  }
  Multistatus ms;
  if (!parse_multistatus(response.body, ms, error)) {
    error = "the server " + url_host(url) + " sent a malformed answer to REPORT: " + error;
    return SyncAnswer::kError;
  }
  // Without a new token the next call could not continue from this answer, so it counts as failed.
  if (ms.sync_token.empty()) {
    error = "the server " + url_host(url) + " sent no sync token";
    return SyncAnswer::kError;
  }
  const std::string self = decode_path(url_path(url));
  for (const DavResponse& r : ms.responses) {
    const std::string path = decode_path(r.href);
    if (path == self || path + "/" == self || path == self + "/") continue;
    // A 404 for the response as a whole is how a deleted entry is reported.
    if (r.status == 404) {
      removed.push_back(path);
      continue;
    }
    const DavProp* etag = r.prop("getetag");
    if (etag == nullptr) {
      // A response with only failed propstats: removed, as some servers say it.
      bool any404 = false;
      for (const auto& p : r.props) any404 |= p.second.status == 404;
      // Only getetag was requested, so a single getetag with 404 means the entry is gone. Any
      // other response without a usable etag is taken as changed, with an empty etag.
      if (any404 && r.props.size() == 1 && r.props.begin()->first == "getetag") {
        removed.push_back(path);
        continue;
      }
    }
    changed.push_back({path, etag != nullptr ? etag->text : ""});
  }
  next_token = ms.sync_token;
  return SyncAnswer::kDone;
}

bool DavClient::multiget(const std::string& url, const std::vector<std::string>& hrefs,
                         std::vector<EntryData>& out, std::string& error) {
  out.clear();
  // With nothing to ask for, no request is sent.
  if (hrefs.empty()) return true;
  std::string body = std::string(kXmlHead) +
      "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
      "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
  // The path is encoded for the URL first and then escaped for XML: "/a b&c" becomes "/a%20b&c"
  // and then "/a%20b&amp;c".
  for (const std::string& h : hrefs) body += "<d:href>" + xml_escape(encode_path(h)) + "</d:href>";
  body += "</c:calendar-multiget>";
  Multistatus ms;
  HttpResponse response;
  if (!request("REPORT", url, "1", body, response, error)) return false;
  if (response.status != 207) {
    error = status_message(response, "REPORT", user_);
    return false;
  }
  if (!parse_multistatus(response.body, ms, error)) {
    error = "the server " + url_host(url) + " sent a malformed answer to REPORT: " + error;
    return false;
  }
  // Answers are matched by decoded path, so a server may encode an href differently from the
  // request. Entries nobody asked for are ignored, and `out` may hold fewer entries than `hrefs`,
  // in the server's order.
  std::set<std::string> asked(hrefs.begin(), hrefs.end());
  for (const DavResponse& r : ms.responses) {
    const std::string path = decode_path(r.href);
    if (asked.count(path) == 0) continue;
    const DavProp* data = r.prop("calendar-data");
    if (data == nullptr) continue;  // gone meanwhile
    const DavProp* etag = r.prop("getetag");
    out.push_back({path, etag != nullptr ? etag->text : "", data->text});
  }
  return true;
}

// Sorts the outcome of a PUT or DELETE. `error` gets a message only with kError; a failed
// precondition and a missing entry are ordinary results that the caller resolves.
WriteResult DavClient::send_write(const HttpRequest& r, HttpResponse& response,
                                  std::string& error) {
  if (!http_.send(r, response, error)) return WriteResult::kError;
  if (response.url.empty()) response.url = r.url;
  if (response.status == 412) return WriteResult::kPreconditionFailed;
  if (response.status == 404 || response.status == 410) return WriteResult::kGone;
  if (response.status / 100 != 2) {
    error = status_message(response, r.method, user_);
    return WriteResult::kError;
  }
  return WriteResult::kDone;
}

WriteResult DavClient::put(const std::string& url, const std::string& href,
                           const std::string& data, const std::string& etag,
                           std::string& new_etag, std::string& error) {
  HttpRequest r;
  r.method = "PUT";
  r.url = resolve_url(url, encode_path(href));
  r.body = data;
  r.headers.push_back({"Content-Type", "text/calendar; charset=utf-8"});
  // An empty etag means creating: "*" makes the server refuse with 412 if something already stands
  // at the address. Otherwise the write goes through only while the server still has the version
  // the caller last saw, so a change made elsewhere is not overwritten.
  if (etag.empty())
    r.headers.push_back({"If-None-Match", "*"});
  else
    r.headers.push_back({"If-Match", etag});
  HttpResponse response;
  const WriteResult result = send_write(r, response, error);
  // After any other result `new_etag` keeps its old value.
  if (result == WriteResult::kDone) new_etag = response.header("etag");
  return result;
}

WriteResult DavClient::remove(const std::string& url, const std::string& href,
                              const std::string& etag, std::string& error) {
  HttpRequest r;
  r.method = "DELETE";
  r.url = resolve_url(url, encode_path(href));
  // Without an etag the entry is deleted whatever its version is.
  if (!etag.empty()) r.headers.push_back({"If-Match", etag});
  HttpResponse response;
  return send_write(r, response, error);
}

WriteResult DavClient::get(const std::string& url, const std::string& href, EntryData& out,
                           std::string& error) {
  HttpRequest r;
  r.method = "GET";
  r.url = resolve_url(url, encode_path(href));
  HttpResponse response;
  if (!http_.send(r, response, error)) return WriteResult::kError;
  if (response.url.empty()) response.url = r.url;
  if (response.status == 404 || response.status == 410) return WriteResult::kGone;
  if (response.status / 100 != 2) {
    error = status_message(response, "GET", user_);
    return WriteResult::kError;
  }
  // `out` is filled only after a 2xx answer. It carries the href as the caller gave it, so it
  // matches the caller's own records.
  out.href = href;
  out.etag = response.header("etag");
  out.data = response.body;
  return WriteResult::kDone;
}

}  // namespace sync
}  // namespace vost
