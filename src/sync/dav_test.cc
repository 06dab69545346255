/*
 * Feeds literal XML bodies to parse_multistatus and checks what comes back in the Multistatus and
 * in the error text, with no server or HTTP client involved. One test reads a well-formed answer
 * that mixes several shapes of response, one runs a table of bodies that must be refused, and one
 * tries an external entity.
 */
#include "sync/dav.h"

#include <gtest/gtest.h>

namespace vost {
namespace sync {
namespace {

TEST(Multistatus, ReadsResponsesPropertiesAndToken) {
  const std::string body = R"(<?xml version="1.0"?>
<D:multistatus xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
 <D:response><D:href>/c/a%20b.ics</D:href>
  <D:propstat><D:prop><D:getetag>"1"</D:getetag>
   <C:calendar-data>BEGIN:VCALENDAR&#13;
END:VCALENDAR&#13;
</C:calendar-data></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>
  <D:propstat><D:prop><D:displayname/></D:prop><D:status>HTTP/1.1 404 Not Found</D:status></D:propstat>
 </D:response>
 <D:response><D:href>/c/gone.ics</D:href><D:status>HTTP/1.1 404 Not Found</D:status></D:response>
 <D:response><D:href>/c/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/><C:calendar/></D:resourcetype>
  <C:supported-calendar-component-set><C:comp name="VEVENT"/></C:supported-calendar-component-set>
  </D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
 <D:sync-token>tok-2</D:sync-token>
</D:multistatus>)";
  Multistatus ms;
  std::string error;
  ASSERT_TRUE(parse_multistatus(body, ms, error)) << error;
  ASSERT_EQ(ms.responses.size(), 3u);
  EXPECT_EQ(ms.sync_token, "tok-2");
  // The address arrives percent-encoded, so it is compared after decode_path, which turns "%20"
  // into a space.
  EXPECT_EQ(decode_path(ms.responses[0].href), "/c/a b.ics");
  ASSERT_NE(ms.responses[0].prop("getetag"), nullptr);
  EXPECT_EQ(ms.responses[0].prop("getetag")->text, "\"1\"");
  // The CRLF line ends must survive, the last one included. The body spells each CR as a character
  // reference because an XML parser turns a literal CRLF into a bare LF.
  EXPECT_EQ(ms.responses[0].prop("calendar-data")->text, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  // displayname is in the answer, but under a 404 propstat, so prop() gives null.
  EXPECT_EQ(ms.responses[0].prop("displayname"), nullptr);
  EXPECT_EQ(ms.responses[1].status, 404);
  const DavProp* type = ms.responses[2].prop("resourcetype");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->elements, (std::vector<std::string>{"collection", "calendar"}));
  EXPECT_EQ(ms.responses[2].prop("supported-calendar-component-set")->components,
            std::vector<std::string>{"VEVENT"});
}

TEST(Multistatus, RefusesMalformedAnswers) {
  struct Case {
    const char* body;
    const char* error;
  } cases[] = {
      {"", "the server's answer is not well-formed XML"},
      {"<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\"><response><href>", "the server's answer is not well-formed XML"},
      {"<html>oops</html>", "the server's answer is not a WebDAV multistatus"},
      {"<multistatus xmlns=\"DAV:\"><response><status>HTTP/1.1 200 OK</status></response></multistatus>",
       "the server's multistatus answer holds a response without an address"},
  };
  // Messages are compared word for word, so rewording one in the parser means changing the table
  // too.
  for (const Case& c : cases) {
    Multistatus ms;
    std::string error;
    EXPECT_FALSE(parse_multistatus(c.body, ms, error)) << c.body;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(ms.responses.empty());
  }
}

TEST(Multistatus, DoesNotExpandEntities) {
  const std::string body = R"(<?xml version="1.0"?>
<!DOCTYPE m [<!ENTITY x SYSTEM "file:///etc/passwd">]>
<multistatus xmlns="DAV:"><response><href>/c/&x;</href><status>HTTP/1.1 404 x</status></response></multistatus>)";
  Multistatus ms;
  std::string error;
  // Refusing the body and accepting it both pass. If it is accepted, the href must not hold
  // "root", a name found in a Unix passwd file.
  if (parse_multistatus(body, ms, error)) {
    ASSERT_EQ(ms.responses.size(), 1u);
    EXPECT_EQ(ms.responses[0].href.find("root"), std::string::npos);
  }
}

}  // namespace
}  // namespace sync
}  // namespace vost
