/*
 * Runs the URL helpers on literal strings, without making a client or sending a request: a table
 * drives check_url, and single calls cover the rest.
 */
#include "sync/http.h"

#include <gtest/gtest.h>

namespace vost {
namespace sync {
namespace {

TEST(CheckUrl, AllowsTlsAndPlainHttpOnlyToThisMachine) {
  // The row for 127.0.0.1.evil.org shows that the whole host must be matched: a test for the
  // prefix "127." would let it through unencrypted.
  struct Case {
    const char* url;
    bool allow_http;
    // Compared in full, so rewording a message in check_url means changing it here too.
    const char* error;  // "" when allowed
  } cases[] = {
      {"https://dav.example.org/cal/", false, ""},
      {"webcal://example.org/holidays.ics", false, ""},
      {"http://127.0.0.1:5232/u/c/", false, ""},
      {"http://localhost/c/", false, ""},
      {"http://[::1]:8000/c/", false, ""},
      {"http://dav.example.org/c/", true, ""},
      {"http://dav.example.org/c/", false,
       "refusing unencrypted http:// to dav.example.org: use https://, or allow plain HTTP for "
       "this calendar (SyncAllowHttp)"},
      {"http://127.0.0.1.evil.org/c/", false,
       "refusing unencrypted http:// to 127.0.0.1.evil.org: use https://, or allow plain HTTP "
       "for this calendar (SyncAllowHttp)"},
      {"ftp://example.org/x", false, "not a web address (http://, https:// or webcal://): ftp://example.org/x"},
      {"https://alice:pw@example.org/", false,
       "the address holds a user name or password; give the user as SyncUser and the password "
       "in the netrc file instead"},
      {"https:///c/", false, "the address names no server: https:///c/"},
  };
  for (const Case& c : cases) {
    HttpSettings s;
    s.allow_plain_http = c.allow_http;
    std::string error;
    // An empty expected message stands for "allowed", so one field gives both the result and the
    // text; an allowed address must also leave `error` empty.
    EXPECT_EQ(check_url(c.url, s, error), c.error[0] == '\0') << c.url;
    EXPECT_EQ(error, c.error) << c.url;
  }
}

TEST(ResolveUrl, TakesAbsoluteAndRelativeAddresses) {
  // The port must survive resolving, and the final slash makes "x.ics" land inside /dav/cal/.
  const std::string base = "https://h.org:8443/dav/cal/";
  EXPECT_EQ(resolve_url(base, "/other/x.ics"), "https://h.org:8443/other/x.ics");
  EXPECT_EQ(resolve_url(base, "x.ics"), "https://h.org:8443/dav/cal/x.ics");
  EXPECT_EQ(resolve_url(base, "https://o.org/y"), "https://o.org/y");
  // Both the user part and the port are cut off.
  EXPECT_EQ(url_host("https://u@h.org:8443/x"), "h.org");
  EXPECT_EQ(url_path("https://h.org"), "/");
  EXPECT_EQ(normal_url("webcal://h.org/f.ics"), "https://h.org/f.ics");
}

}  // namespace
}  // namespace sync
}  // namespace vost
