// The HTTP pieces the content server reads: request heads, dates, ranges and entity tags.

#include "engine/net/http_message.h"

#include <gtest/gtest.h>

namespace kaiwa::http {
namespace {

TEST(HttpMessage, RequestHeadsAreTakenApartOrRefused) {
  const auto request = parseRequestHead(
      "GET /a%20b?x=1 HTTP/1.0\r\nConnection: Keep-Alive\r\nRange:  bytes=1-2 \r\n");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "GET");
  EXPECT_EQ(request->target, "/a%20b?x=1");
  EXPECT_EQ(request->minor_version, 0);
  ASSERT_NE(request->header("range"), nullptr);
  EXPECT_EQ(*request->header("RANGE"), "bytes=1-2");
  EXPECT_TRUE(request->keepAlive());
  for (const char* broken :
       {"", "GET\r\n", "GET / HTTP/2.0\r\n", "GET / HTTP/1.1\r\nNo colon\r\n",
        "GET / HTTP/1.1\r\nName : folded\r\n", " / HTTP/1.1\r\n", "G\x01T / HTTP/1.1\r\n"}) {
    EXPECT_FALSE(parseRequestHead(broken)) << broken;
  }
  struct Case {
    const char* head;
    bool keep_alive;
  };
  for (const Case& c : {Case{"GET / HTTP/1.1\r\n", true}, Case{"GET / HTTP/1.0\r\n", false},
                        Case{"GET / HTTP/1.1\r\nConnection: foo, close\r\n", false},
                        Case{"GET / HTTP/1.0\r\nConnection: keep-alive\r\n", true}}) {
    EXPECT_EQ(parseRequestHead(c.head)->keepAlive(), c.keep_alive) << c.head;
  }
}

TEST(HttpMessage, PathsAreDecodedWithoutTheirQuery) {
  EXPECT_EQ(decodedPath("/a%20b?x=%zz"), "/a b");
  EXPECT_EQ(decodedPath("/%00"), std::string(1, '/') + '\0');
  EXPECT_EQ(decodedPath("/%E3%81%82"), "/\xE3\x81\x82");
  for (const char* broken : {"", "a", "http://host/", "/%", "/%4", "/%g0"})
    EXPECT_FALSE(decodedPath(broken)) << broken;
}

TEST(HttpMessage, DatesGoOutAndComeBackInTheServersFormat) {
  EXPECT_EQ(formatDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(parseDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  EXPECT_EQ(parseDate("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
  for (const char* other : {"", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
                            "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 32 Nov 1994 08:49:37 GMT",
                            "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:49:37 GMT"}) {
    EXPECT_FALSE(parseDate(other)) << other;
  }
}

TEST(HttpMessage, OneByteRangeIsClampedToTheBodyAndOthersAreIgnored) {
  struct Case {
    const char* header;
    uint64_t size;
    RangeAnswer answer;
    uint64_t first, last;
  };
  const Case cases[] = {
      {"bytes=0-9", 100, RangeAnswer::Part, 0, 9},
      {"bytes=90-", 100, RangeAnswer::Part, 90, 99},
      {"bytes=90-500", 100, RangeAnswer::Part, 90, 99},
      {"bytes=-10", 100, RangeAnswer::Part, 90, 99},
      {"bytes=-500", 100, RangeAnswer::Part, 0, 99},
      {"bytes=100-", 100, RangeAnswer::Unsatisfiable, 0, 0},
      {"bytes=-0", 100, RangeAnswer::Unsatisfiable, 0, 0},
      {"bytes=0-0", 0, RangeAnswer::Unsatisfiable, 0, 0},
      {"bytes=5-1", 100, RangeAnswer::Whole, 0, 0},
      {"bytes=0-1,5-6", 100, RangeAnswer::Whole, 0, 0},
      {"items=0-1", 100, RangeAnswer::Whole, 0, 0},
      {"bytes=x-1", 100, RangeAnswer::Whole, 0, 0},
      {"bytes=99999999999999999999-", 100, RangeAnswer::Whole, 0, 0},
  };
  for (const Case& c : cases) {
    ByteRange range;
    EXPECT_EQ(parseRange(c.header, c.size, range), c.answer) << c.header;
    if (c.answer == RangeAnswer::Part) {
      EXPECT_EQ(range.first, c.first) << c.header;
      EXPECT_EQ(range.last, c.last) << c.header;
    }
  }
}

TEST(HttpMessage, EntityTagsCompareWeakly) {
  EXPECT_TRUE(noneMatchHits("\"a\"", "\"a\""));
  EXPECT_TRUE(noneMatchHits("W/\"a\"", "\"a\""));
  EXPECT_TRUE(noneMatchHits("\"b\" , \"a\"", "\"a\""));
  EXPECT_TRUE(noneMatchHits(" * ", "\"a\""));
  EXPECT_FALSE(noneMatchHits("\"b\"", "\"a\""));
  EXPECT_FALSE(noneMatchHits("a", "\"a\""));
  EXPECT_FALSE(noneMatchHits("", "\"a\""));
}

}  // namespace
}  // namespace kaiwa::http
