/*
 * Drives the HTTP client through its public C functions against servers that run inside the test
 * process, and checks the bytes sent, the results, the files left on disk and the log lines. A
 * typical test scripts a server's answers, opens a session on its address, sets options, runs it
 * to completion and compares what the server received with what the session reports. Callbacks
 * handed to the client are mostly plain functions without captures, so their findings go into
 * static variables that a test resets first. Hooks make chosen steps fail or pause, so that a rare
 * order of events comes on demand.
 */
#include <uv.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>

#include "net/http/ClientFixture.h"
#include "net/kivHTTPClient/HttpUtil.h"
#include "net/kivHTTPClient/TestHooks.h"
#include "support/CommaLocale.h"

namespace Kiv::Testing {
namespace {

// --- The request on the wire -----------------------------------------------------------------------------------------

struct WireCase {
  const char* name;
  int32_t method;
  // Called on the opened session before it is sent, so that each case sets just the options that
  // its expected head shows.
  std::function<void(KivHttpSession*)> options;
  std::string head;
  // Left out by the cases that send no body, which leaves it empty; the comparison then checks
  // that nothing followed the head.
  std::string body;
};

// The head is compared as one string, which fixes the order and the spelling of the headers as
// well as their values. Most cases take the five headers they leave alone from kDefaultHead, so a
// change of one default shows in several of them at once.
TEST_F(HttpClientTest, WritesRequestsExactly) {
  // In the range cases an end of -1 leaves the range open, as in bytes=100-, while a start of 0
  // with an end of -500 asks for the last 500 bytes. A range also turns Accept-Encoding from gzip,
  // deflate into identity, since offsets into a compressed body would not be offsets into the
  // plain one.
  const WireCase cases[] = {
      {"plain GET", KIV_HTTP_METHOD_GET, [](KivHttpSession*) {},
       std::string("GET /r HTTP/1.1\r\n") + kDefaultHead + "Accept-Encoding: gzip, deflate\r\n\r\n"},
      {"HEAD with options", KIV_HTTP_METHOD_HEAD,
       [](KivHttpSession* s) {
         kivHTTPSetOption(s, KIV_HTTP_OPTION_USER_AGENT, "kiv-test");
         kivHTTPSetOption(s, KIV_HTTP_OPTION_ACCEPT, "text/plain");
         // Mode 2 is written as Close. The case after this one shows that a mode the client does
         // not know, 7, falls back to Keep-Alive instead of being refused.
         kivHTTPSetOption(s, KIV_HTTP_OPTION_CONNECTION, 2);
         kivHTTPSetOption(s, KIV_HTTP_OPTION_CACHE_CONTROL, "max-age=0");
         kivHTTPSetOption(s, KIV_HTTP_OPTION_HOST, "example.test");
         // Options are read from a variable argument list, which does not convert to the type that
         // is wanted, so the width has to be given here: a plain int would be read wrongly where
         // 64 bits are expected. The number counts seconds from the start of 1970 and comes out as
         // Sun, 06 Nov 1994 08:49:37 GMT.
         kivHTTPSetOption(s, KIV_HTTP_OPTION_IF_MODIFIED_SINCE, int64_t{784111777});
         kivHTTPSetOption(s, KIV_HTTP_OPTION_IF_NONE_MATCH, "\"e1\"");
         // The value is a printf format followed by its arguments: %d-%s with 7 and x becomes 7-x.
         // In the expected head the added header stands after the built-in ones.
         kivHTTPSetOption(s, KIV_HTTP_OPTION_HEADER, "X-Count", "%d-%s", 7, "x");
         kivHTTPSetOption(s, KIV_HTTP_OPTION_IDENTITY_ENCODING, 1);
       },
       "HEAD /r HTTP/1.1\r\nHost: example.test\r\nAccept: text/plain\r\nUser-Agent: kiv-test\r\nConnection: "
       "Close\r\nCache-Control: max-age=0\r\nAccept-Encoding: identity\r\nIf-Modified-Since: Sun, 06 Nov 1994 "
       "08:49:37 GMT\r\nIf-None-Match: \"e1\"\r\nX-Count: 7-x\r\n\r\n"},
      {"unknown connection mode keeps alive", KIV_HTTP_METHOD_GET,
       [](KivHttpSession* s) {
         kivHTTPSetOption(s, KIV_HTTP_OPTION_CONNECTION, 7);
         kivHTTPSetOption(s, KIV_HTTP_OPTION_ACCEPT, "");
       },
       std::string("GET /r HTTP/1.1\r\n") + kDefaultHead + "Accept-Encoding: gzip, deflate\r\n\r\n"},
      {"open range", KIV_HTTP_METHOD_GET,
       [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_RANGE, int64_t{100}, int64_t{-1}); },
       std::string("GET /r HTTP/1.1\r\n") + kDefaultHead + "Accept-Encoding: identity\r\nRange: bytes=100-\r\n\r\n"},
      {"last bytes", KIV_HTTP_METHOD_GET,
       [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_RANGE, int64_t{0}, int64_t{-500}); },
       std::string("GET /r HTTP/1.1\r\n") + kDefaultHead + "Accept-Encoding: identity\r\nRange: bytes=-500\r\n\r\n"},
      {"closed range", KIV_HTTP_METHOD_GET,
       [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_RANGE, int64_t{0}, int64_t{99}); },
       std::string("GET /r HTTP/1.1\r\n") + kDefaultHead + "Accept-Encoding: identity\r\nRange: bytes=0-99\r\n\r\n"},
      {"cookie text", KIV_HTTP_METHOD_GET,
       [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_COOKIE, "a=1; b=2"); },
       std::string("GET /r HTTP/1.1\r\n") + kDefaultHead +
           "Accept-Encoding: gzip, deflate\r\nCookie: a=1; b=2\r\n\r\n"},
      {"POST without a body", KIV_HTTP_METHOD_POST, [](KivHttpSession*) {},
       std::string("POST /r HTTP/1.1\r\n") + kDefaultHead +
           "Accept-Encoding: gzip, deflate\r\nContent-Type: application/octet-stream\r\nContent-Length: 0\r\n\r\n"},
      {"URL-encoded form", KIV_HTTP_METHOD_POST,
       [](KivHttpSession* s) {
         // Fields are joined in the order they were set: a=1, then b=x%20y with its space escaped,
         // then empty= for the null format. With the two ampersands between them that makes 3 + 7
         // + 6 + 2 = 18 bytes, the Content-Length that the head announces.
         kivHTTPSetOption(s, KIV_HTTP_OPTION_FORM_FIELD, "a", "%d", 1);
         kivHTTPSetOption(s, KIV_HTTP_OPTION_FORM_FIELD, "b", "x y");
         kivHTTPSetOption(s, KIV_HTTP_OPTION_FORM_FIELD, "empty", nullptr);
       },
       std::string("POST /r HTTP/1.1\r\n") + kDefaultHead +
           "Accept-Encoding: gzip, deflate\r\nContent-Type: application/x-www-form-urlencoded; "
           "charset=UTF-8\r\nContent-Length: 18\r\n\r\n",
       "a=1&b=x%20y&empty="},
      {"raw body with its own type", KIV_HTTP_METHOD_POST,
       [](KivHttpSession* s) {
         // A type given by the caller is recognized although it is written in lower case: the
         // default application/octet-stream, seen in the POST without a body, is not added beside
         // it, and the caller's spelling goes out unchanged.
         kivHTTPSetOption(s, KIV_HTTP_OPTION_HEADER, "content-type", "%s", "text/plain");
         kivHTTPSetOption(s, KIV_HTTP_OPTION_BODY, "hello", 5);
       },
       std::string("POST /r HTTP/1.1\r\n") + kDefaultHead +
           "Accept-Encoding: gzip, deflate\r\ncontent-type: text/plain\r\nContent-Length: 5\r\n\r\n",
       "hello"},
  };
  for (const WireCase& c : cases) {
    // Each case has a server of its own, so the list of requests holds just this one. Its size is
    // asserted before element 0 is read, since an empty list would otherwise be indexed.
    HttpServer server;
    server.On("/r", Respond(200, "ok"));
    Session session(c.method, server.Url("/r"));
    c.options(session);
    EXPECT_EQ(session.Run(), 0u) << c.name;
    ASSERT_EQ(server.Requests().size(), 1u) << c.name;
    EXPECT_EQ(server.Requests()[0].head, c.head) << c.name;
    EXPECT_EQ(server.Requests()[0].body, c.body) << c.name;
  }
}

// A line break in a header value, a cookie, a user agent, a form part's name or its file name
// would begin a new line that the client did not mean to write, so the session ends with
// INVALID_REQUEST_HEADER. A lone line feed counts as much as the pair with a carriage return. The
// empty list of requests shows that the refusal comes before a request reaches the server.
TEST_F(HttpClientTest, RefusesLineBreaksInWhatItSends) {
  const std::function<void(KivHttpSession*)> cases[] = {
      [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_HEADER, "X-A", "%s", "1\r\nX-B: 2"); },
      [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_COOKIE, "a=1\nb=2"); },
      [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_USER_AGENT, "x\r\n"); },
      [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_FORM_DATA, "n\r\n", "d", 1, "f"); },
      [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_FORM_DATA, "n", "d", 1, "f\n.txt"); },
  };
  for (const auto& options : cases) {
    HttpServer server;
    Session session(KIV_HTTP_METHOD_POST, server.Url("/r"));
    options(session);
    EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_INVALID_REQUEST_HEADER);
    EXPECT_THAT(server.Requests(), IsEmpty());
  }
  // A line break in the URL has a code of its own, INVALID_URL. No server is set up for it, as the
  // session is to end on the address itself; an attempt to connect would give a different code.
  Session broken(KIV_HTTP_METHOD_GET, "http://127.0.0.1:1/a\r\nX: 1");
  EXPECT_EQ(broken.Run(), KIV_HTTP_ERROR_CODE_INVALID_URL);
}

// Builds the expected body around the boundary that the client chose and compares it whole, which
// fixes the order of the parts, the line breaks and the closing boundary. A quote in a field's
// name is written as %22. The plain field has no content type, while the file and the data are
// marked as binary.
TEST_F(HttpClientTest, SendsMultipartFormsWithTheLengthItAnnounces) {
  TempDir folder;
  const std::string path = folder.Write("up.bin", "FILEDATA");
  HttpServer server;
  server.On("/r", Respond(200));
  Session session(KIV_HTTP_METHOD_POST, server.Url("/r"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_FORM_FIELD, "fi\"eld", "%s", "v");
  // With a null name the part is called after the last piece of the path, here up.bin, and the
  // folder does not go out.
  kivHTTPSetOption(session, KIV_HTTP_OPTION_FORM_FILE, "file", path.c_str(), nullptr);
  // The data begins with a zero byte, so its length of 2 is passed along; the expected body is
  // built with an explicit length for the same reason.
  kivHTTPSetOption(session, KIV_HTTP_OPTION_FORM_DATA, "data", "\0\1", 2, "d.bin");
  ASSERT_EQ(session.Run(), 0u);
  const ReceivedRequest request = server.Requests().at(0);
  const std::string type = request.Header("Content-Type").value_or("");
  ASSERT_THAT(type, StartsWith("multipart/form-data; boundary=kiv"));
  // What follows the first equals sign is the boundary: kiv and twenty characters more, 23 in all.
  // The assertion before it matters, because for a type without an equals sign this expression
  // would yield the whole text.
  const std::string boundary = type.substr(type.find('=') + 1);
  ASSERT_EQ(boundary.size(), 23u);
  const std::string part = "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n";
  EXPECT_EQ(request.body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"fi%22eld\"\r\n\r\nv\r\n--" +
                              boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"up.bin\"\r\n" +
                              part + "FILEDATA\r\n--" + boundary +
                              "\r\nContent-Disposition: form-data; name=\"data\"; filename=\"d.bin\"\r\n" + part +
                              std::string("\0\1", 2) + "\r\n--" + boundary + "--\r\n");
  // The announced length is checked against the bytes that arrived, file content included. The
  // client has to know the size before it writes the parts, so a miscount in one of them would
  // show here.
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
}

// A null path ends the session while the upload is being prepared, and a line in the log names the
// cause. The empty list of requests tells this apart from a refusal by the server, which is set up
// to answer 200.
TEST_F(HttpClientTest, RefusesAFormFileThatNamesNoPath) {
  HttpServer server;
  server.On("/r", Respond(200));
  Session session(KIV_HTTP_METHOD_POST, server.Url("/r"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_FORM_FILE, "file", nullptr, "f.bin");
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_INVALID_FORM_DATA);
  EXPECT_THAT(server.Requests(), IsEmpty());
  EXPECT_THAT(Log(), Contains("kivhttp: _work_init_upload_data, invalid form data, value is NULL."));
  // An empty path is a file without content.
  Session empty(KIV_HTTP_METHOD_POST, server.Url("/r"));
  kivHTTPSetOption(empty, KIV_HTTP_OPTION_FORM_FILE, "file", "", "f.bin");
  ASSERT_EQ(empty.Run(), 0u);
  // The request at index 0 belongs to the second session, as the refused one sent none.
  EXPECT_THAT(server.Requests().at(0).body, HasSubstr("filename=\"f.bin\"\r\nContent-Type: application/octet-stream"));
}

struct Progress {
  // Pairs of the bytes sent before the call and the length that the call is about.
  std::vector<std::pair<uint64_t, int32_t>> calls;
  uint64_t total = 0;
};

// The offset in a progress call counts from the first byte of the request's head, not of the body.
// The 40000 bytes go out as 16384, 16384 and 7232, so with the head there are four calls. The
// first has offset 0, which shows that the call comes ahead of its write, and the total covers
// head and body together.
TEST_F(HttpClientTest, UploadsInChunksWithProgressBeforeEachWrite) {
  static Progress progress;
  // The record is static because the callback captures nothing. It outlives the test, so it has to
  // be emptied in case the test runs more than once in a process.
  progress = {};
  HttpServer server;
  server.On("/r", Respond(200));
  const std::string body = Bytes(40000);
  Session session(KIV_HTTP_METHOD_POST, server.Url("/r"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_BODY, body.data(), static_cast<int32_t>(body.size()));
  kivHTTPSetOption(
      session, KIV_HTTP_OPTION_ON_UPLOAD_PROGRESS,
      +[](KivHttpSession*, void*, uint64_t sent, const char*, int32_t length, uint64_t total) {
        progress.calls.emplace_back(sent, length);
        progress.total = total;
      });
  ASSERT_EQ(session.Run(), 0u);
  EXPECT_EQ(server.Requests().at(0).body, body);
  ASSERT_EQ(progress.calls.size(), 4u);
  // The size of the head is read from the first call rather than spelled out. The offsets that
  // follow are that size plus 0, 16384 and 32768.
  const auto header = static_cast<uint64_t>(progress.calls[0].second);
  EXPECT_EQ(progress.calls[0].first, 0u);
  EXPECT_EQ(progress.calls[1], std::make_pair(header, 16384));
  EXPECT_EQ(progress.calls[2], std::make_pair(header + 16384, 16384));
  EXPECT_EQ(progress.calls[3], std::make_pair(header + 32768, 7232));
  EXPECT_EQ(progress.total, header + 40000);
}

// Sends three files in turn: one that is larger than a single write, an empty one, which still
// announces a Content-Length of 0, and one that does not exist, which has a code of its own. The
// server counts requests across sessions, so that of the empty file is at index 1.
TEST_F(HttpClientTest, UploadsAFileOfItsAnnouncedSize) {
  TempDir folder;
  const std::string content = Bytes(50000);
  const std::string path = folder.Write("up.bin", content);
  const std::string empty = folder.Write("empty.bin", "");
  HttpServer server;
  server.On("/r", Respond(200));
  Session session(KIV_HTTP_METHOD_POST, server.Url("/r"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_UPLOAD_FILE, path.c_str());
  ASSERT_EQ(session.Run(), 0u);
  EXPECT_EQ(server.Requests().at(0).body, content);
  Session nothing(KIV_HTTP_METHOD_POST, server.Url("/r"));
  kivHTTPSetOption(nothing, KIV_HTTP_OPTION_UPLOAD_FILE, empty.c_str());
  ASSERT_EQ(nothing.Run(), 0u);
  EXPECT_EQ(server.Requests().at(1).Header("Content-Length"), "0");
  Session missing(KIV_HTTP_METHOD_POST, server.Url("/r"));
  kivHTTPSetOption(missing, KIV_HTTP_OPTION_UPLOAD_FILE, folder.Path("none.bin").c_str());
  EXPECT_EQ(missing.Run(), KIV_HTTP_ERROR_CODE_FAIL_OPEN_UPLOAD_FILE);
  // The match stops at err=, as the number of the error that follows depends on the system.
  EXPECT_THAT(Log(), Contains(HasSubstr("kivhttp: _work_init_upload_data, _sync_open_file failed, file=" +
                                        folder.Path("none.bin") + ", err=")));
  EXPECT_THAT(Log(), Contains(StartsWith("kivhttp: _work_init_upload_data, _build_request_header failed, id=")));
}

// A start of -5 with an end of 10 is nothing that a Range header can say; a negative number has a
// meaning as the end alone. The session is refused as its header is built, and the log joins both
// numbers as they were given, -5 and 10, with a dash between them.
TEST_F(HttpClientTest, RefusesARangeThatEndsBeforeItStarts) {
  HttpServer server;
  Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_RANGE, int64_t{-5}, int64_t{10});
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_INVALID_REQUEST_HEADER);
  EXPECT_THAT(server.Requests(), IsEmpty());
  EXPECT_THAT(Log(), Contains("kivhttp: _build_request_header, invalid range value, range=-5-10"));
}

// --- Responses -------------------------------------------------------------------------------------------------------

struct ResponseCase {
  const char* name;
  Reply reply;
  KivHttpResult result;
  std::string body;
  // Placed last and given a default, so that the many GET cases can leave it out.
  int32_t method = KIV_HTTP_METHOD_GET;
};

// Wraps bytes that go out exactly as written, while Respond makes the status line and headers
// itself. Afterwards the server keeps the connection open unless the caller says otherwise. With
// drip the bytes are sent one at a time.
Reply Raw(std::string bytes, Reply::Then then = Reply::Then::kKeepAlive, bool drip = false) {
  return {std::move(bytes), then, drip};
}

// One table for framing, content codings and the ways in which an answer can break off. A
// connection that ends too early gives FAIL_RECV, while bytes that arrive in full but cannot be
// understood, such as a gzip stream cut in half under a matching length, give FAIL_PARSE_RESPONSE.
TEST_F(HttpClientTest, ReadsResponsesOfEveryShape) {
  const std::string text = Bytes(100000);
  const std::string gzip = Compress(text, 31);
  // Servers use the name deflate both for a raw stream and for one with a zlib header. Both forms
  // are made here, and the client has to tell them apart by their first bytes.
  const std::string raw_deflate = Compress("raw deflate", -15);
  const std::string zlib = Compress("zlib deflate", 15);
  // Computes the length from the body it is given. A gzip stream that was cut short is thus still
  // framed correctly, and the session fails on the coding rather than on the transfer.
  const auto framed = [](std::string head, const std::string& body) {
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  // The first byte alone in a chunk of its own, which is too little to tell whether a header begins the stream.
  const auto split = [](const char* encoding, const std::string& body) {
    char rest[16];
    // Chunk sizes are hexadecimal. The first chunk holds one byte and this line announces the
    // rest, so a body of 100 bytes would go out in chunks of 1 and 63.
    std::snprintf(rest, sizeof rest, "%zx\r\n", body.size() - 1);
    return Raw(std::string("HTTP/1.1 200 OK\r\nContent-Encoding: ") + encoding +
               "\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n" + body.substr(0, 1) + "\r\n" + rest + body.substr(1) +
               "\r\n0\r\n\r\n");
  };
  const ResponseCase cases[] = {
      {"plain", Respond(200, "hello"), 0, "hello"},
      {"no reason phrase", Raw("HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok"), 0, "ok"},
      {"interim answer first", Raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), 0,
       "ok"},
      {"chunked", Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"), 0,
       "abcde"},
      {"one byte at a time",
       Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", Reply::Then::kKeepAlive, true),
       0, "abc"},
      {"gzip", Raw(framed("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", gzip)), 0, text},
      {"raw deflate", Raw(framed("HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n", raw_deflate)), 0, "raw deflate"},
      {"zlib deflate", Raw(framed("HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n", zlib)), 0, "zlib deflate"},
      {"raw deflate, one byte first", split("deflate", raw_deflate), 0, "raw deflate"},
      {"zlib deflate, one byte first", split("deflate", zlib), 0, "zlib deflate"},
      {"gzip, one byte first", split("gzip", gzip), 0, text},
      {"gzip cut short", Raw(framed("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", gzip.substr(0, gzip.size() / 2))),
       KIV_HTTP_ERROR_CODE_FAIL_PARSE_RESPONSE, ""},
      {"garbage gzip", Raw(framed("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", "not gzip at all")),
       KIV_HTTP_ERROR_CODE_FAIL_PARSE_RESPONSE, ""},
      {"ended by close", Raw("HTTP/1.1 200 OK\r\n\r\nuntil the end", Reply::Then::kClose), 0, "until the end"},
      {"cut short", Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345", Reply::Then::kClose),
       KIV_HTTP_ERROR_CODE_FAIL_RECV, ""},
      {"chunks cut short", Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", Reply::Then::kClose),
       KIV_HTTP_ERROR_CODE_FAIL_RECV, ""},
      {"reset", Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n123", Reply::Then::kReset),
       KIV_HTTP_ERROR_CODE_FAIL_RECV, ""},
      {"garbage", Raw("SMTP ready\r\n\r\n", Reply::Then::kClose), KIV_HTTP_ERROR_CODE_FAIL_PARSE_RESPONSE, ""},
      // A length that no buffer could hold is not reserved up front.
      {"huge length", Raw("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nabc", Reply::Then::kClose),
       KIV_HTTP_ERROR_CODE_FAIL_RECV, ""},
      {"not modified", Raw("HTTP/1.1 304 Not Modified\r\n\r\n"), KIV_HTTP_ERROR_CODE_NOT_MODIFIED, ""},
      {"server error", Respond(500, "oops"), KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR, "oops"},
      {"redirect without location", Raw("HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"),
       KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR, ""},
      {"HEAD", Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"), 0, "", KIV_HTTP_METHOD_HEAD},
  };
  for (const ResponseCase& c : cases) {
    // A new server for each case keeps a connection that one answer left open or broken out of the
    // next case.
    HttpServer server;
    server.On("/r", c.reply);
    Session session(c.method, server.Url("/r"));
    EXPECT_EQ(session.Run(), c.result) << c.name;
    // For other results the body is not compared, as this test does not settle how much a session
    // that broke off may keep. An answer such as 500 is different: its body came in whole and
    // stays readable although the result is an error.
    if (c.result == 0 || c.result == KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR) {
      EXPECT_EQ(session.Body(), c.body) << c.name;
    }
    // A session reports its end once, also when the connection was lost in the middle of the
    // answer.
    EXPECT_EQ(session.outcome.completions, 1) << c.name;
  }
}

// A large body is stored by jobs on the worker pool while the loop reads on beside them, into buffers that grow. Sent
// in pieces, it ends jobs both with reads waiting and with bytes read ahead. The file, the data callback and the digest
// get the body whole and in order, however it is framed, and a kept connection then carries the next request.
TEST_F(HttpClientTest, StoresALargeBodyWhileReadingOn) {
  // Written by the data callback on the client's threads and read here after Run has returned. The
  // wait for the completion is what puts the two in order, so no further lock is taken.
  static std::string seen;
  static bool in_order;
  // 3 MiB, or 3145728 bytes. Cut into chunks of 100000 it makes 31 full ones, each headed 186a0,
  // and a last one of 45728.
  const std::string body = Bytes(3 << 20);
  std::string chunks;
  for (size_t at = 0; at < body.size(); at += 100000) {
    const std::string piece = body.substr(at, 100000);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    chunks += size + piece + "\r\n";
  }
  // The expected digest is taken over the plain body in a single update. A match then means that
  // the session fed the same bytes to its digest in the same order, whatever pieces they came in.
  uint8_t digest[16];
  Http::Md5 md5;
  Http::md5_init(&md5);
  Http::md5_update(&md5, body.data(), body.size());
  Http::md5_final(digest, &md5);
  const struct Case {
    const char* name;
    std::string answer;
    bool kept;
  } cases[] = {
      {"with a length",
       "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body,
       true},
      {"in chunks",
       "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n", true},
      {"ended by close", "HTTP/1.1 200 OK\r\n\r\n" + body, false},
  };
  // The server's thread reads the case through this pointer while it answers, so it is set before
  // the session is sent and stays unchanged until the sessions of that case have ended.
  const Case* current = nullptr;
  TcpServer server([&](Peer& peer) {
    // One connection may carry several requests. The loop goes on until the client has closed,
    // which shows as an empty head, or until an answer that is ended by closing has been sent;
    // returning from the handler is what ends the connection then.
    for (;;) {
      const std::string head = peer.ReadThrough("\r\n\r\n");
      if (head.empty()) return;
      if (head.starts_with("GET /small")) {
        peer.Send("HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 4\r\n\r\nnext");
        continue;
      }
      // Pieces of 40000 bytes, about 79 for each answer, with a short pause after each, keep the
      // body from arriving in one go. A send that fails means that the client is gone, and the
      // handler gives up.
      for (size_t at = 0; at < current->answer.size(); at += 40000) {
        if (!peer.Send(std::string_view(current->answer).substr(at, 40000))) return;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
      if (!current->kept) return;
    }
  });
  int connections = 0;
  for (const Case& c : cases) {
    current = &c;
    for (const bool to_file : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (to_file ? ", to a file" : ", to the data callback"));
      const TempDir folder;
      seen.clear();
      in_order = true;
      Session session(KIV_HTTP_METHOD_GET, server.Url("/big"));
      kivHTTPSetOption(session, KIV_HTTP_OPTION_MD5, 1);
      if (to_file) {
        kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, folder.Path("big.bin").c_str());
      } else {
        kivHTTPSetOption(
            session, KIV_HTTP_OPTION_ON_DATA,
            +[](KivHttpSession*, void*, uint64_t offset, const char* data, int32_t length) {
              // A piece has to begin where the last one ended. The flag is combined with an and,
              // so one piece out of place clears it until the next run, whatever follows.
              in_order &= offset == seen.size();
              seen.append(data, static_cast<size_t>(length));
              // A slow consumer, so that reads pile up beside its jobs.
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
      }
      ASSERT_EQ(session.Run(), 0u);
      if (to_file) {
        // The strings are compared inside EXPECT_TRUE, so that a mismatch does not print 3 MiB of
        // text twice.
        EXPECT_TRUE(folder.Read("big.bin") == body);
      } else {
        EXPECT_TRUE(in_order);
        EXPECT_TRUE(seen == body);
      }
      uint8_t got[16] = {};
      ASSERT_EQ(kivHTTPQueryInfo(session, KIV_HTTP_INFO_MD5, got), 0u);
      EXPECT_EQ(std::memcmp(got, digest, sizeof digest), 0);
      // The small request shows the state in which the connection was left: a byte too many or too
      // few taken for the body would spoil the answer that comes next.
      Session next(KIV_HTTP_METHOD_GET, server.Url("/small"));
      ASSERT_EQ(next.Run(), 0u);
      EXPECT_EQ(next.Body(), "next");
      // Each answer ended by closing takes a connection of its own; the others share one.
      connections = c.kept ? std::max(connections, 1) : connections + 1;
      EXPECT_EQ(server.ConnectionCount(), connections);
    }
  }
}

// A job that ends while a read waits, with the next buffer partly filled beside it, hands that part to the next job.
// The read that waits must then go on in the buffer that comes free, not in the one the new job holds. The data
// callback holds each job until the loop has read the next piece beside it, so that this happens on every run.
TEST_F(HttpClientTest, ReadsOnlyIntoABufferThatNoJobHolds) {
  // Four pieces of 1000 bytes, each sent by itself, which gives the waits below round numbers to
  // work with.
  static constexpr size_t kPiece = 1000;
  const std::string body = Bytes(4 * kPiece);
  static struct Steps {
    std::mutex mutex;
    std::condition_variable changed;
    std::string seen;
    // Bytes that the loop has read while a job was running, added up over the session.
    size_t read_beside = 0;

    // Gives up after a while, so that a fault ends in a failure rather than a hang.
    bool Wait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready) {
      return changed.wait_for(lock, std::chrono::seconds(10), ready);
    }
  } steps;
  steps.seen.clear();
  steps.read_beside = 0;
  // The hook is called after a read beside a job and does no more than count and notify. The data
  // callback waits for that count, and so holds its job until the read that the test needs has
  // taken place.
  Http::TestHooks::AfterReadBesideJob([](size_t count) {
    std::lock_guard lock(steps.mutex);
    steps.read_beside += count;
    steps.changed.notify_all();
  });
  TcpServer server([&body](Peer& peer) {
    if (peer.ReadThrough("\r\n\r\n").empty()) return;
    peer.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
              body.substr(0, kPiece));
    // Each further piece once a job has the one before.
    for (size_t at = kPiece; at < body.size(); at += kPiece) {
      {
        std::unique_lock lock(steps.mutex);
        // The second piece leaves once the callback has seen 1000 bytes, the third at 2000 and the
        // fourth at 3000. The lock is given up before the send, so that the callback can go on in
        // the meantime.
        if (!steps.Wait(lock, [at] { return steps.seen.size() >= at; })) return;
      }
      peer.Send(std::string_view(body).substr(at, kPiece));
    }
    peer.WaitForClose();
  });
  const TempDir folder;
  Session session(KIV_HTTP_METHOD_GET, server.Url("/pieces"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, folder.Path("pieces.bin").c_str());
  kivHTTPSetOption(
      session, KIV_HTTP_OPTION_ON_DATA, +[](KivHttpSession*, void*, uint64_t, const char* data, int32_t length) {
        std::unique_lock lock(steps.mutex);
        steps.seen.append(data, static_cast<size_t>(length));
        steps.changed.notify_all();
        // The first job has the head and reads nothing beside it; the last has nothing left to wait for.
        const size_t seen = steps.seen.size();
        // With 2000 bytes seen the job waits until 1000 have been read beside it, and with 3000
        // until 2000 have. The piece that follows is then in the other buffer before the job ends,
        // which is the state the test is after. At 1000 and at 4000 the callback returns at once.
        if (seen > kPiece && seen < 4 * kPiece) {
          EXPECT_TRUE(steps.Wait(lock, [seen] { return steps.read_beside >= seen - kPiece; })) << seen;
        }
      });
  EXPECT_EQ(session.Run(), 0u);
  // The hook belongs to the process and not to the session, so it is taken out again before
  // another test runs.
  Http::TestHooks::AfterReadBesideJob(nullptr);
  EXPECT_TRUE(steps.seen == body);
  EXPECT_TRUE(folder.Read("pieces.bin") == body);
}

// Ten bytes are announced and eight come. The code is RECV_TIMEOUT, unlike the FAIL_RECV of an
// answer whose connection closes early, so a caller can tell a silent server from a lost one. The
// limit of 300 ms keeps the test short.
TEST_F(HttpClientTest, ChecksTheLengthOfWholeAnswers) {
  HttpServer server;
  server.On("/r", Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345678", Reply::Then::kKeepAlive));
  // The server keeps the connection, so the missing bytes never come: the read times out.
  Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_TRANSFER_TIMEOUT, 300);
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_RECV_TIMEOUT);
}

// The rates have a point before their fraction in every locale.
TEST_F(HttpClientTest, LogsTheRatesOfASessionAsCDoes) {
  // Changes the locale until the end of the test, so it has to be made before the session whose
  // numbers are formatted.
  const CommaLocale locale;
  HttpServer server;
  server.On("/r", Respond(200, "hello"));
  Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
  EXPECT_EQ(session.Run(), 0u);
  // Such as "down-rate=67.00, up-rate=194.00", where a comma would end the rate early.
  const auto has_a_point = [](const std::string& line) {
    const std::string prefix = "kivhttp: Session-Stat: down-rate=";
    if (!line.starts_with(prefix)) return false;
    const std::string rate = line.substr(prefix.size(), line.find(',', prefix.size()) - prefix.size());
    return rate.size() > 3 && rate[rate.size() - 3] == '.' && rate.find_first_not_of("0123456789.") == rate.npos;
  };
  EXPECT_THAT(Log(), Contains(testing::Truly(has_a_point)));
}

// An expected line may hold an @ where the id of the session belongs. The id is known once the
// session runs, so it is taken from the line that kivHTTPSendRequest logs and put in place of the
// @ before the lines are compared.
TEST_F(HttpClientTest, NamesTheStepsOfReadingAnAnswerInTheLog) {
  const struct {
    const char* name;
    Reply reply;
    std::function<void(KivHttpSession*)> options;
    std::string line;
  } cases[] = {
      {"nothing to write", Raw("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"), nullptr,
       "_work_write_body, no data to write, return, sid=@"},
      {"first bytes", Respond(200, "hello"), nullptr,
       "_work_write_body, download_start_callback, id=@, range-start=0, range-end=0, content-length=5"},
      // The asked range is unsigned, so an open end is the largest number.
      {"first bytes of an open range", Respond(206, "abcde", "Content-Range: bytes 100-104/105\r\n"),
       [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_RANGE, int64_t{100}, int64_t{-1}); },
       "_work_write_body, download_start_callback, id=@, range-start=100, range-end=18446744073709551615, "
       "content-length=5"},
      {"no header at all", Raw("HTTP/1.1 200 OK\r\n\r\nabc", Reply::Then::kClose), nullptr,
       "on_headers_complete, invalid state, name=, value=, state=0"},
  };
  for (const auto& c : cases) {
    {
      // The list lives as long as the test, so a line left by an earlier case could otherwise
      // satisfy this one.
      std::lock_guard lock(log_mutex);
      log_lines.clear();
    }
    HttpServer server;
    server.On("/r", c.reply);
    Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
    if (c.options) c.options(session);
    EXPECT_EQ(session.Run(), 0u) << c.name;
    std::string id;
    for (const std::string& line : Log()) {
      // The number 23 is the length of the text searched for; the id is what stands between it and
      // the next comma.
      if (const size_t at = line.find("kivHTTPSendRequest, id="); at != std::string::npos)
        id = line.substr(at + 23, line.find(',', at + 23) - at - 23);
    }
    std::string expected = c.line;
    if (const size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, id);
    EXPECT_THAT(Log(), Contains("kivhttp: " + expected)) << c.name;
  }
}

// Follows one session through its queries, before and after it runs. Before there is an answer the
// status is refused as not available, while the URL is answered with a null pointer. Numbers that
// name no query, such as 9 and 23, are refused as invalid arguments instead.
TEST_F(HttpClientTest, AnswersQueries) {
  HttpServer server;
  server.On("/r", Respond(200, "body",
                          "Content-Type: text/plain\r\nETag: \"x\"\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 "
                          "GMT\r\nContent-Range: bytes 1-4/10\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n"));
  Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
  uint32_t status = 0;
  EXPECT_EQ(kivHTTPQueryInfo(session, KIV_HTTP_INFO_STATUS_CODE, &status),
            KIV_HTTP_ERROR_CODE_QUERY_INFO_NOT_AVAILABLE);
  // Starts as something other than null, so that the check below proves that the query wrote to
  // it.
  const char* url = "x";
  EXPECT_EQ(kivHTTPQueryInfo(session, KIV_HTTP_INFO_URL, &url), 0u);
  EXPECT_EQ(url, nullptr);
  EXPECT_EQ(kivHTTPQueryInfo(session, 9, &status), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  EXPECT_EQ(kivHTTPQueryInfo(session, 23, &status), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  ASSERT_EQ(session.Run(), 0u);
  EXPECT_EQ(session.Status(), 200u);
  char buffer[64];
  // The size goes in as the room in the buffer and comes out as the length of the value with its
  // terminator: the 10 characters of text/plain make 11. The name is matched without regard to
  // case. For a header that is not there the size comes out as 0.
  int32_t size = sizeof buffer;
  EXPECT_EQ(kivHTTPQueryInfo(session, KIV_HTTP_INFO_HEADER, "content-type", buffer, &size), 0u);
  EXPECT_STREQ(buffer, "text/plain");
  EXPECT_EQ(size, 11);
  size = sizeof buffer;
  EXPECT_EQ(kivHTTPQueryInfo(session, KIV_HTTP_INFO_HEADER, "X-None", buffer, &size),
            KIV_HTTP_ERROR_CODE_QUERY_INFO_NOT_AVAILABLE);
  EXPECT_EQ(size, 0);
  // A null buffer asks for the size alone. The second call then fills a string of exactly that
  // size, in which the terminator is counted, and that is why the text ends in a zero byte after
  // its blank line.
  size = 0;
  EXPECT_EQ(kivHTTPQueryInfo(session, KIV_HTTP_INFO_ALL_HEADERS, nullptr, &size), 0u);
  std::string all(static_cast<size_t>(size), '\0');
  EXPECT_EQ(kivHTTPQueryInfo(session, KIV_HTTP_INFO_ALL_HEADERS, all.data(), &size), 0u);
  EXPECT_THAT(all, StartsWith("Connection : keep-alive\r\nContent-Length : 4\r\n"));
  EXPECT_THAT(all, EndsWith("\r\n\r\n" + std::string(1, '\0')));
  int64_t modified = 0;
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_LAST_MODIFIED, &modified);
  EXPECT_EQ(modified, 784111777);
  uint64_t start = 0, end = 0, total = 0, length = 0;
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_CONTENT_RANGE_START, &start);
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_CONTENT_RANGE_END, &end);
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_CONTENT_RANGE_TOTAL, &total);
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_CONTENT_LENGTH, &length);
  // The first three numbers come from bytes 1-4/10 and the last is the length of the body.
  // Compared as one list they are all printed when one of them is wrong.
  EXPECT_EQ(std::vector<uint64_t>({start, end, total, length}), std::vector<uint64_t>({1, 4, 10, 4}));
  const char* cookies = nullptr;
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_SET_COOKIES, &cookies);
  // The cookies come as one block: each value ends in a zero byte, and one more zero ends the
  // list. Two entries of 4 bytes put that last zero at index 8. The comparison has to give a
  // length, as a plain string would stop after the first cookie.
  EXPECT_EQ(std::string(cookies, 8), std::string("a=1\0b=2\0", 8));
  EXPECT_EQ(cookies[8], 0);
  const char* etag = nullptr;
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_ETAG, &etag);
  EXPECT_STREQ(etag, "\"x\"");
  EXPECT_EQ(kivHTTPQueryInfo(session, KIV_HTTP_INFO_URL, &url), 0u);
  EXPECT_EQ(url, server.Url("/r"));
}

// A host that shows progress polls from a thread of its own while the session runs, through redirects and answers of
// many headers. Each answer is either not there yet or the final one, never a record that the client is still filling
// or has let go of; inside a callback of the session the answer is the one being read.
TEST_F(HttpClientTest, AnswersQueriesFromAnyThreadAtAnyMoment) {
  // Three hundred headers make each answer long to take apart, which widens the time in which a
  // poll can meet it half filled. The last one, X-Many-299, later tells a whole list from a
  // partial one.
  std::string many;
  for (int i = 0; i < 300; ++i) many += "X-Many-" + std::to_string(i) + ": " + std::string(24, 'v') + "\r\n";
  HttpServer server;
  server.On("/a", Respond(302, "", "Location: /b\r\n" + many));
  server.On("/b", Respond(301, "", "Location: /c\r\n" + many));
  server.On("/c", Respond(200, "final", many));
  static std::atomic<uint32_t> status_inside;
  static std::atomic<uint64_t> length_inside;
  // Odd rounds add a data callback that queries the session from inside; even rounds leave the
  // body in memory. This is why the expected body further down is empty in odd rounds and final in
  // even ones.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    status_inside = 0;
    length_inside = 0;
    Session session(KIV_HTTP_METHOD_GET, server.Url("/a"));
    if (round % 2) {
      kivHTTPSetOption(
          session, KIV_HTTP_OPTION_ON_DATA, +[](KivHttpSession* inside, void*, uint64_t, const char*, int32_t) {
            uint32_t status = 0;
            uint64_t length = 0;
            kivHTTPQueryInfo(inside, KIV_HTTP_INFO_STATUS_CODE, &status);
            kivHTTPQueryInfo(inside, KIV_HTTP_INFO_CONTENT_LENGTH, &length);
            status_inside = status;
            length_inside = length;
          });
    }
    std::atomic<bool> done = false;
    std::mutex wrong_mutex;
    std::set<std::string> wrong;
    std::thread poller([&] {
      const std::string final_url = server.Url("/c");
      std::string headers;
      while (!done) {
        // Findings go into a set, so that a wrong answer which the poller meets thousands of times
        // is listed once.
        const auto note = [&](std::string what) {
          std::lock_guard lock(wrong_mutex);
          wrong.insert(std::move(what));
        };
        uint32_t status = 0;
        // A refusal is fine at any moment, but a status that is given has to be that of the last
        // answer: 302 or 301 would mean that a step on the way was shown as the result.
        if (kivHTTPQueryInfo(session, KIV_HTTP_INFO_STATUS_CODE, &status) == 0 && status != 200)
          note("status " + std::to_string(status));
        const char* reason = nullptr;
        if (kivHTTPQueryInfo(session, KIV_HTTP_INFO_REASON, &reason) == 0 && std::string(reason) != "OK")
          note("reason " + std::string(reason));
        const char* effective = nullptr;
        if (kivHTTPQueryInfo(session, KIV_HTTP_INFO_EFFECTIVE_URL, &effective) == 0 && effective &&
            effective != final_url)
          note("effective url " + std::string(effective));
        // The process-wide settings may change meanwhile, each to what it was.
        kivHTTPSetConfig(KIV_HTTP_CONFIG_KEEP_ALIVE_REUSE, 0);
        kivHTTPSetDefaultProxy(nullptr);
        kivHTTPSetUseThirdLSP(false);
        kivHTTPSetLogCallback(CollectLog);
        char folder[8];
        int32_t folder_size = sizeof folder;
        kivHTTPGetDownloadDirectory(folder, &folder_size);
        int32_t size = 0;
        if (kivHTTPQueryInfo(session, KIV_HTTP_INFO_ALL_HEADERS, nullptr, &size) == 0) {
          // Once the size has been given, the call that asks for the text has to succeed as well.
          // The text must hold the last of the many headers and must not hold Location, which the
          // two redirects have and the final answer has not.
          headers.assign(static_cast<size_t>(size), '\0');
          if (kivHTTPQueryInfo(session, KIV_HTTP_INFO_ALL_HEADERS, headers.data(), &size) != 0 ||
              headers.find("Location") != std::string::npos || headers.find("X-Many-299") == std::string::npos)
            note("headers of " + std::to_string(size) + " bytes");
        }
      }
    });
    const KivHttpResult result = session.Run();
    // The poller uses the session and the set of findings, so it is stopped and joined before the
    // set is read and before either goes out of scope.
    done = true;
    poller.join();
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(session.Body(), round % 2 ? "" : "final");
    EXPECT_THAT(wrong, IsEmpty());
    if (round % 2) {
      // Inside the data callback the session answers with what it is reading just then: the status
      // 200 and the five bytes of final.
      EXPECT_EQ(status_inside, 200u);
      EXPECT_EQ(length_inside, 5u);
    }
  }
}

// Options set on one thread while another sends the session either all go out with it or are refused.
TEST_F(HttpClientTest, TakesOrRefusesEachOptionSetWhileTheSessionIsSent) {
  HttpServer server;
  server.On("/r", Respond(200, "ok"));
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE(round);
    Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
    std::atomic<int> taken = 0;
    std::atomic<bool> go = false;
    std::thread setter([&] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < 400; ++i) {
        if (kivHTTPSetOption(session, KIV_HTTP_OPTION_HEADER, "X-N", "%d", i) == 0) ++taken;
      }
    });
    go = true;
    // Moves the moment of sending through the other thread's loop, from no pause in round 0 to 750
    // microseconds in round 15.
    std::this_thread::sleep_for(std::chrono::microseconds(50 * round));
    const KivHttpResult result = session.Run();
    setter.join();
    EXPECT_EQ(result, 0u);
    // The server lives for the whole test and gets one request in each round, so the round is the
    // index.
    const std::string head = server.Requests().at(static_cast<size_t>(round)).head;
    int sent = 0;
    // The line break in front makes a match the start of a header line. Searching on from at + 1
    // steps past the line just counted.
    for (size_t at = head.find("\r\nX-N: "); at != std::string::npos; at = head.find("\r\nX-N: ", at + 1)) ++sent;
    EXPECT_EQ(sent, taken.load());
  }
}

// A range that gives no total at all, such as 1-4, is dropped as a whole and reads as three zeros.
// An asterisk as the total is valid and leaves the total at 0 while start and end are kept.
TEST_F(HttpClientTest, ReadsAContentRangeWholeOrNotAtAll) {
  const struct {
    const char* value;
    std::vector<uint64_t> range;
  } cases[] = {
      {"bytes 1-4/10", {1, 4, 10}}, {"bytes 1-4/*", {1, 4, 0}}, {"bytes 1-4", {0, 0, 0}},
      {"bytes */10", {0, 0, 0}},    {"none", {0, 0, 0}},
  };
  HttpServer server;
  for (const auto& c : cases) {
    server.On("/r", Respond(200, "", std::string("Content-Range: ") + c.value + "\r\n"));
    Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
    ASSERT_EQ(session.Run(), 0u) << c.value;
    // Filled with 99, so that a query which leaves its output alone cannot pass for one that wrote
    // 0.
    std::vector<uint64_t> range(3, 99);
    kivHTTPQueryInfo(session, KIV_HTTP_INFO_CONTENT_RANGE_START, &range[0]);
    kivHTTPQueryInfo(session, KIV_HTTP_INFO_CONTENT_RANGE_END, &range[1]);
    kivHTTPQueryInfo(session, KIV_HTTP_INFO_CONTENT_RANGE_TOTAL, &range[2]);
    EXPECT_EQ(range, c.range) << c.value;
  }
}

// Asks for the size first and then for the text. A size of 0 still gets one byte of room.
// Returning through c_str cuts the result at its first zero byte, so that callers can compare it
// with plain text.
std::string AllHeaders(KivHttpSession* session) {
  int32_t size = 0;
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_ALL_HEADERS, nullptr, &size);
  std::string all(static_cast<size_t>(std::max(size, 1)), '\0');
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_ALL_HEADERS, all.data(), &size);
  return all.c_str();
}

// Trailers that follow the last chunk are listed after the ordinary headers in the order they
// came. The Trailer header does not decide which are taken: it names X-Sum, and X-Last is listed
// too.
TEST_F(HttpClientTest, ListsTrailersAndForgetsInterimAnswers) {
  HttpServer server;
  server.On("/trailers", Raw("HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\nTrailer: "
                             "X-Sum\r\n\r\n3\r\nabc\r\n0\r\nX-Sum: 1a2b\r\nX-Last: end\r\n\r\n"));
  Session chunked(KIV_HTTP_METHOD_GET, server.Url("/trailers"));
  ASSERT_EQ(chunked.Run(), 0u);
  EXPECT_EQ(chunked.Body(), "abc");
  EXPECT_THAT(AllHeaders(chunked), EndsWith("Trailer : X-Sum\r\nX-Sum : 1a2b\r\nX-Last : end\r\n\r\n"));

  // Nothing that an interim answer says is taken for the final one: not its cookie, its tag, its coding nor its
  // location.
  const std::string early =
      "HTTP/1.1 103 Early Hints\r\nSet-Cookie: early=1; path=/\r\nETag: \"early\"\r\nContent-Encoding: gzip\r\n"
      "Location: /elsewhere\r\nLink: </a.css>; rel=preload\r\n\r\n";
  // The interim answer names gzip as its coding while the final body is plain, so the session
  // could not read ok if the coding were carried over. The tag and the cookie would show in the
  // queries below.
  server.On("/interim", Raw(early + "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nok"));
  server.On("/redirect", Raw(early + "HTTP/1.1 302 Found\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n"));
  server.On("/plain", Respond(200));
  Session interim(KIV_HTTP_METHOD_GET, server.Url("/interim"));
  ASSERT_EQ(interim.Run(), 0u);
  EXPECT_EQ(interim.Body(), "ok");
  EXPECT_EQ(AllHeaders(interim), "Connection : keep-alive\r\nContent-Length : 2\r\n\r\n");
  const char* cookies = nullptr;
  kivHTTPQueryInfo(interim, KIV_HTTP_INFO_SET_COOKIES, &cookies);
  // Without cookies the query still gives a list, one that consists of its closing zero byte
  // alone.
  ASSERT_NE(cookies, nullptr);
  EXPECT_EQ(cookies[0], '\0');
  const char* etag = "x";
  kivHTTPQueryInfo(interim, KIV_HTTP_INFO_ETAG, &etag);
  EXPECT_EQ(etag, nullptr);
  Session redirect(KIV_HTTP_METHOD_GET, server.Url("/redirect"));
  // The final 302 has no location. Had the one of the interim answer been kept, the client would
  // have asked for /elsewhere, and the four requests counted below would be more.
  EXPECT_EQ(redirect.Run(), KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR);
  Session plain(KIV_HTTP_METHOD_GET, server.Url("/plain"));
  ASSERT_EQ(plain.Run(), 0u);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[3].Target(), "/plain");
  // The interim cookie was given for the path /, so it would be sent here if it had been stored.
  EXPECT_EQ(requests[3].Header("Cookie"), std::nullopt);
}

// Leads from one server back to itself and then on to a second one, so that a single session shows
// what is kept within a host and what is dropped on leaving it. Both servers are on this machine
// and differ in their ports, which is enough to count as another host.
TEST_F(HttpClientTest, FollowsRedirects) {
  HttpServer server, other;
  other.On("/end", Respond(200, "there"));
  // A relative location: b?x=1 is resolved against /a and becomes /b?x=1, as the redirect callback
  // reports it.
  server.On("/a", Respond(301, "", "Location: b?x=1\r\n"));
  server.On("/b", Respond(302, "", "Location: " + other.Url("/end") + "\r\n"));
  Session session(KIV_HTTP_METHOD_GET, server.Url("/a"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_COOKIE, "given=1");
  kivHTTPSetOption(session, KIV_HTTP_OPTION_HEADER, "Authorization", "%s", "Basic eDp5");
  kivHTTPSetOption(session, KIV_HTTP_OPTION_HEADER, "X-Kept", "%s", "1");
  // A host given by the caller holds for the first request. After the redirect the header is made
  // from the address again, which is why the second request says 127.0.0.1.
  kivHTTPSetOption(session, KIV_HTTP_OPTION_HOST, "first.test");
  static std::vector<std::string> redirects;
  redirects.clear();
  kivHTTPSetOption(
      session, KIV_HTTP_OPTION_ON_REDIRECT,
      +[](KivHttpSession*, void*, const char* location, const char*) { redirects.push_back(location); });
  ASSERT_EQ(session.Run(), 0u);
  EXPECT_EQ(session.Body(), "there");
  EXPECT_EQ(redirects, std::vector<std::string>({server.Url("/b?x=1"), other.Url("/end")}));
  const auto first = server.Requests();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].Header("Host"), "first.test");
  EXPECT_EQ(first[1].Target(), "/b?x=1");
  EXPECT_EQ(first[1].Header("Host"), "127.0.0.1");
  EXPECT_EQ(first[1].Header("Cookie"), "given=1");
  // Another host gets neither the caller's cookie nor its credentials.
  const ReceivedRequest last = other.Requests().at(0);
  EXPECT_EQ(last.Header("Cookie"), std::nullopt);
  EXPECT_EQ(last.Header("Authorization"), std::nullopt);
  // A header of the caller's that carries no credentials does travel to the other host.
  EXPECT_EQ(last.Header("X-Kept"), "1");
  const char* effective = nullptr;
  kivHTTPQueryInfo(session, KIV_HTTP_INFO_EFFECTIVE_URL, &effective);
  EXPECT_EQ(effective, other.Url("/end"));
}

// The location leads back to itself. The first request and eleven that follow redirects make the
// twelve that the server sees; the twelfth answer, one more redirect, ends the session. The body
// has to go out with each request, so the client must keep it until the session is over.
TEST_F(HttpClientTest, StopsAfterElevenRedirects) {
  HttpServer server;
  server.On("/loop", Respond(302, "", "Location: /loop\r\n"));
  Session session(KIV_HTTP_METHOD_POST, server.Url("/loop"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_BODY, "x", 1);
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_TOO_MANY_REDIRECT);
  const auto requests = server.Requests();
  EXPECT_EQ(requests.size(), 12u);
  EXPECT_THAT(requests, Each(testing::Field(&ReceivedRequest::body, "x")));
}

// The parts have servers of their own, so that their connections are counted apart. In the first,
// three sessions in a row share one connection.
TEST_F(HttpClientTest, KeepsConnectionsAliveAndRetriesOnlyUnansweredReuse) {
  HttpServer server;
  server.On("/r", Respond(200, "1"));
  for (int i = 0; i < 3; ++i) {
    Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
    ASSERT_EQ(session.Run(), 0u);
  }
  EXPECT_EQ(server.ConnectionCount(), 1);

  // A kept connection that the server closed unanswered is tried once more on a new one.
  HttpServer closing;
  // Promises to keep the connection and then closes it, so the second session finds a pooled
  // connection that has ended. It succeeds all the same, and the second connection counted below
  // is the one it made.
  closing.On("/r", Raw("HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 1\r\n\r\n1", Reply::Then::kClose));
  for (int i = 0; i < 2; ++i) {
    Session session(KIV_HTTP_METHOD_GET, closing.Url("/r"));
    ASSERT_EQ(session.Run(), 0u);
  }
  EXPECT_EQ(closing.ConnectionCount(), 2);

  // One that fails in the middle of its answer is not sent again.
  HttpServer breaking;
  // OnEach hands out its replies in turn. The second breaks off after 2 of 9 bytes. As the server
  // had begun to answer, it may have acted on the POST, and two requests in all show that the
  // client did not repeat it.
  breaking.OnEach("/p",
                  {Respond(200, "1"), Raw("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n12", Reply::Then::kClose)});
  for (const KivHttpResult expected : {KivHttpResult{0}, KivHttpResult{KIV_HTTP_ERROR_CODE_FAIL_RECV}}) {
    Session session(KIV_HTTP_METHOD_POST, breaking.Url("/p"));
    kivHTTPSetOption(session, KIV_HTTP_OPTION_BODY, "data", 4);
    EXPECT_EQ(session.Run(), expected);
  }
  EXPECT_EQ(breaking.Requests().size(), 2u);

  // A pooled connection is never handed to a request that goes elsewhere.
  HttpServer refused;
  refused.On("/r", Respond(500));
  Session failed(KIV_HTTP_METHOD_GET, refused.Url("/r"));
  EXPECT_EQ(failed.Run(), KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR);
  Session again(KIV_HTTP_METHOD_GET, refused.Url("/r"));
  EXPECT_EQ(again.Run(), KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR);
  EXPECT_EQ(refused.ConnectionCount(), 2);
}

// A request on a kept connection is sent again only when the server ended that connection before answering, which
// says that it never took the request up. One that was sent whole and then waited out its time may be under way at
// the server, which must not get it twice.
TEST_F(HttpClientTest, SendsAgainOnlyWhatAKeptConnectionDroppedUnanswered) {
  struct Case {
    const char* name;
    Reply first_answer;
    KivHttpResult result;
    size_t posts;
  };
  const Case cases[] = {
      {"closed unanswered", Raw("", Reply::Then::kClose), 0, 2},
      {"reset unanswered", Raw("", Reply::Then::kReset), 0, 2},
      {"no answer in time", Silence(), KIV_HTTP_ERROR_CODE_RECV_TIMEOUT, 1},
  };
  for (const Case& c : cases) {
    // The GET is there to leave a connection in the pool for the POST to take. Without it the POST
    // would go out on a new connection, and the rule for kept ones would not be tried.
    HttpServer server;
    server.On("/r", Respond(200, "1"));
    // The second reply is meant for the repeated request, so a result of 0 also shows that the
    // repeat was answered. In the case that times out it stays unused.
    server.OnEach("/p", {c.first_answer, Respond(200, "2")});
    Session first(KIV_HTTP_METHOD_GET, server.Url("/r"));
    ASSERT_EQ(first.Run(), 0u) << c.name;
    Session post(KIV_HTTP_METHOD_POST, server.Url("/p"));
    kivHTTPSetOption(post, KIV_HTTP_OPTION_BODY, "data", 4);
    kivHTTPSetOption(post, KIV_HTTP_OPTION_TRANSFER_TIMEOUT, 300);
    EXPECT_EQ(post.Run(), c.result) << c.name;
    const auto requests = server.Requests();
    // Counts the POSTs alone, as the GET stands in the same list. The count is a signed number,
    // hence the cast of the expected one.
    EXPECT_EQ(
        std::count_if(requests.begin(), requests.end(), [](const ReceivedRequest& r) { return r.Method() == "POST"; }),
        static_cast<std::ptrdiff_t>(c.posts))
        << c.name;
  }
}

TEST_F(HttpClientTest, PoolsConnectionsAsTheSessionAsks) {
  struct Case {
    const char* name;
    // Passed to the keep-alive option in this order. A 0 sets no limit of its kind: in the first
    // case the idle time is 0 and the connection is taken again after a pause, and in the last the
    // number of requests is 0 and three of them share one connection.
    int32_t force, idle, requests;
    std::string reply_headers;
    int connections;
  };
  const Case cases[] = {
      // Two requests in all per connection: the third one connects again.
      {"maximum reuse", 0, 0, 2, "", 2},
      // An idle time of 1 ms has passed before the next request.
      {"idle time", 0, 1, 0, "", 3},
      // Without keep-alive from the server a connection is pooled only when forced.
      {"forced", 1, 0, 0, "Connection: close-ish\r\n", 1},
  };
  for (const Case& c : cases) {
    HttpServer server;
    Reply reply = Respond(200, "x", c.reply_headers);
    // Takes out the 24 characters of the keep-alive line, so that the header given by the case is
    // the one that speaks of the connection.
    if (!c.reply_headers.empty()) reply.bytes.replace(reply.bytes.find("Connection: keep-alive\r\n"), 24, "");
    server.On("/r", reply);
    for (int i = 0; i < 3; ++i) {
      Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
      kivHTTPSetOption(session, KIV_HTTP_OPTION_KEEP_ALIVE, c.force, c.idle, c.requests);
      ASSERT_EQ(session.Run(), 0u) << c.name;
      // Longer than the 1 ms of the idle case, so its connection has expired when the next session
      // starts. The other cases set no idle limit and are not touched by the pause.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server.ConnectionCount(), c.connections) << c.name;
  }
}

// Every answer read to its end leaves a clean connection, so the next request to the server takes it again.
TEST_F(HttpClientTest, HandsEveryAnswerReadToItsEndToThePool) {
  // The start that the 304 answers share, without the blank line that ends a head, so that a case
  // can add a header to it.
  const std::string not_modified = "HTTP/1.1 304 Not Modified\r\nConnection: keep-alive\r\nETag: \"e\"\r\n";
  const ResponseCase cases[] = {
      {"not modified", Raw(not_modified + "\r\n"), KIV_HTTP_ERROR_CODE_NOT_MODIFIED, ""},
      // The length of a 304 is that of the body the client already holds, which does not come again.
      {"not modified with a length", Raw(not_modified + "Content-Length: 5\r\n\r\n"), KIV_HTTP_ERROR_CODE_NOT_MODIFIED,
       ""},
      {"no content", Raw("HTTP/1.1 204 No Content\r\nConnection: keep-alive\r\n\r\n"),
       KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR, ""},
      {"HEAD", Raw("HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 10\r\n\r\n"), 0, "",
       KIV_HTTP_METHOD_HEAD},
      {"HEAD not modified", Raw(not_modified + "Content-Length: 10\r\n\r\n"), KIV_HTTP_ERROR_CODE_NOT_MODIFIED, "",
       KIV_HTTP_METHOD_HEAD},
      {"empty", Respond(200), 0, ""},
      {"after an interim answer", Raw("HTTP/1.1 100 Continue\r\n\r\n" + Respond(200, "ok").bytes), 0, "ok"},
      {"not modified after an interim answer", Raw("HTTP/1.1 100 Continue\r\n\r\n" + not_modified + "\r\n"),
       KIV_HTTP_ERROR_CODE_NOT_MODIFIED, ""},
      // What the interim answer says of the connection is not what the final one says.
      {"after an interim answer that limits reuse",
       Raw("HTTP/1.1 103 Early Hints\r\nConnection: keep-alive, max=1\r\n\r\n" + Respond(200, "ok").bytes), 0, "ok"},
  };
  for (const ResponseCase& c : cases) {
    HttpServer server;
    server.On("/r", c.reply);
    // Four sessions on one connection. If a session left part of its answer unread, or waited for
    // a body that is not sent, a later result, a body or the count of connections would differ.
    // With a single session none of this would be noticed.
    for (int i = 0; i < 4; ++i) {
      Session session(c.method, server.Url("/r"));
      EXPECT_EQ(session.Run(), c.result) << c.name;
      EXPECT_EQ(session.Body(), c.body) << c.name;
    }
    EXPECT_EQ(server.ConnectionCount(), 1) << c.name;
  }
}

// Bytes that come after an answer, in its own packet or later while the connection waits in the pool, were asked by no
// request: a connection that has them carries no other, since the next request would take them for its answer.
TEST_F(HttpClientTest, PoolsNoConnectionThatSaysMoreThanItWasAsked) {
  // Shaped as a whole answer of its own. If the next request took it for its reply, the session
  // would report an error for the 408 and the body would be stale, so a mix-up cannot pass unseen.
  const std::string unasked =
      "HTTP/1.1 408 Request Timeout\r\nConnection: keep-alive\r\nContent-Length: 5\r\n\r\nstale";
  const std::string not_modified = "HTTP/1.1 304 Not Modified\r\nConnection: keep-alive\r\n\r\n";
  const std::string ok = "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nok";
  const struct {
    const char* name;
    int32_t method;
    std::string answer, after;
    KivHttpResult result;
  } cases[] = {
      {"not modified, then an answer in the same packet", KIV_HTTP_METHOD_GET, not_modified + unasked, "",
       KIV_HTTP_ERROR_CODE_NOT_MODIFIED},
      {"not modified, then an answer while pooled", KIV_HTTP_METHOD_GET, not_modified, unasked,
       KIV_HTTP_ERROR_CODE_NOT_MODIFIED},
      {"success, then an answer while pooled", KIV_HTTP_METHOD_GET, ok, unasked, 0},
      {"no content, then an answer while pooled", KIV_HTTP_METHOD_GET,
       "HTTP/1.1 204 No Content\r\nConnection: keep-alive\r\n\r\n", unasked, KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR},
      // A body that a server sends to a HEAD is no part of the next answer.
      {"HEAD, then a body", KIV_HTTP_METHOD_HEAD,
       "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 5\r\n\r\n", "body!", 0},
  };
  HttpServer other;
  other.On("/r", Respond(200));
  for (const auto& c : cases) {
    struct Said {
      std::mutex mutex;
      std::condition_variable changed;
      // The test sets answered once its session has ended; the server's handler sets done once the
      // unasked bytes are out.
      bool answered = false, done = false;
      std::atomic<int> connections = 0;
    };
    const auto said = std::make_shared<Said>();
    TcpServer server([&c, said](Peer& peer) {
      // The increment numbers the connections, and the answer of the case goes to the first
      // request on the first of them. A later request gets fresh, on whichever connection it
      // comes, so the body shows that it was answered and the count of connections shows where.
      for (bool first = ++said->connections == 1; !peer.ReadThrough("\r\n\r\n").empty(); first = false) {
        if (!first) {
          peer.Send("HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 5\r\n\r\nfresh");
          continue;
        }
        peer.Send(c.answer);
        std::unique_lock lock(said->mutex);
        // What comes after is sent once the client has the answer, so that it comes on its own.
        said->changed.wait(lock, [&] { return said->answered; });
        if (!c.after.empty()) peer.Send(c.after);
        said->done = true;
        said->changed.notify_all();
      }
    });
    Session session(c.method, server.Url("/a"));
    EXPECT_EQ(session.Run(), c.result) << c.name;
    {
      // Lets the server go on and waits until it has sent its extra bytes. The sessions that
      // follow must not start before that, or the pooled connection would still look unused.
      std::unique_lock lock(said->mutex);
      said->answered = true;
      said->changed.notify_all();
      ASSERT_TRUE(said->changed.wait_for(lock, std::chrono::seconds(30), [&] { return said->done; })) << c.name;
    }
    // A request elsewhere takes the loop through polls enough to see what is waiting on the kept connection.
    Session elsewhere(KIV_HTTP_METHOD_GET, other.Url("/r"));
    ASSERT_EQ(elsewhere.Run(), 0u) << c.name;
    Session next(KIV_HTTP_METHOD_GET, server.Url("/b"));
    EXPECT_EQ(next.Run(), 0u) << c.name;
    EXPECT_EQ(next.Body(), "fresh") << c.name;
    // Two connections: the one with the extra bytes was given up and a new one made for the last
    // request. Had it been taken again the count would be 1.
    EXPECT_EQ(server.ConnectionCount(), 2) << c.name;
  }
}

// The first session stores sid=1 for the path /. The three after it show that a cookie of the same
// name given by the caller takes the place of the stored one, that a session can pass over the
// store, and that a stored cookie is sent otherwise, with a semicolon at its end.
TEST_F(HttpClientTest, SendsStoredCookies) {
  HttpServer server;
  server.On("/set", Respond(200, "", "Set-Cookie: sid=1; path=/\r\n"));
  server.On("/use", Respond(200));
  Session set(KIV_HTTP_METHOD_GET, server.Url("/set"));
  ASSERT_EQ(set.Run(), 0u);
  Session use(KIV_HTTP_METHOD_GET, server.Url("/use"));
  kivHTTPSetOption(use, KIV_HTTP_OPTION_COOKIE, "sid=given; x=2");
  ASSERT_EQ(use.Run(), 0u);
  Session skip(KIV_HTTP_METHOD_GET, server.Url("/use"));
  kivHTTPSetOption(skip, KIV_HTTP_OPTION_SKIP_COOKIE_STORE, 1);
  ASSERT_EQ(skip.Run(), 0u);
  Session plain(KIV_HTTP_METHOD_GET, server.Url("/use"));
  ASSERT_EQ(plain.Run(), 0u);
  const auto requests = server.Requests();
  EXPECT_EQ(requests[1].Header("Cookie"), "sid=given; x=2");
  EXPECT_EQ(requests[2].Header("Cookie"), std::nullopt);
  EXPECT_EQ(requests[3].Header("Cookie"), "sid=1;");
  // The value that the caller gave for the cookie must not be found in the log, although the
  // request that carried it was logged.
  for (const std::string& line : Log()) EXPECT_THAT(line, Not(HasSubstr("given"))) << line;
}

// --- Files -----------------------------------------------------------------------------------------------------------

TEST_F(HttpClientTest, ReportsATargetThatCannotBeOpened) {
  TempDir folder;
  HttpServer server;
  server.On("/r", Respond(200, "content"));
  Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, folder.Path("no/such/folder/t.txt").c_str());
  kivHTTPSetOption(session, KIV_HTTP_OPTION_RESUME, 1);
  // The target lies in a folder that does not exist, and the client does not make one for it. The
  // session ends with the code for opening the file, although the server's answer was a whole 200.
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_FAIL_OPEN_RESPONSE_FILE);
  EXPECT_THAT(Log(), Contains(StartsWith("kivhttp: _init_download_target, uv_fs_open failed, id=")));
}

// Two downloads go to the same existing file. The first is cut off after 7 of 50 bytes and has to
// leave old in place; the second succeeds and replaces it. What was saved to a file is not kept in
// memory as well, so Body is empty.
TEST_F(HttpClientTest, ReplacesATargetOnlyOnSuccess) {
  TempDir folder;
  const std::string target = folder.Write("t.txt", "old");
  HttpServer server;
  server.On("/good", Respond(200, "new content"));
  server.On("/bad", Raw("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\npartial", Reply::Then::kClose));
  Session bad(KIV_HTTP_METHOD_GET, server.Url("/bad"));
  kivHTTPSetOption(bad, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
  EXPECT_EQ(bad.Run(), KIV_HTTP_ERROR_CODE_FAIL_RECV);
  EXPECT_EQ(folder.Read("t.txt"), "old");
  Session good(KIV_HTTP_METHOD_GET, server.Url("/good"));
  kivHTTPSetOption(good, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
  kivHTTPSetOption(good, KIV_HTTP_OPTION_MD5, 1);
  ASSERT_EQ(good.Run(), 0u);
  EXPECT_EQ(folder.Read("t.txt"), "new content");
  EXPECT_EQ(good.Body(), "");
  const char* path = nullptr;
  kivHTTPQueryInfo(good, KIV_HTTP_INFO_FILE_PATH, &path);
  EXPECT_EQ(path, target);
  uint8_t digest[16];
  kivHTTPQueryInfo(good, KIV_HTTP_INFO_MD5, digest);
  EXPECT_EQ(digest[0], 0x96);  // 96c15c2b...2ba
  EXPECT_EQ(digest[15], 0xba);
  std::vector<std::string> left;
  for (const char* name : {"t.txt"}) left.push_back(name);
  // Nothing but the target is left in the folder.
  uv_fs_t scan;
  // With a null callback the scan runs synchronously on this thread. The names belong to the
  // request, so they are copied into strings before uv_fs_req_cleanup frees them.
  ASSERT_GE(uv_fs_scandir(nullptr, &scan, folder.Path().c_str(), 0, nullptr), 0);
  uv_dirent_t entry;
  std::vector<std::string> names;
  while (uv_fs_scandir_next(&scan, &entry) != UV_EOF) names.push_back(entry.name);
  uv_fs_req_cleanup(&scan);
  EXPECT_EQ(names, left);
}

// Lists a folder in sorted order, so that callers can compare it with a fixed list. A folder that
// cannot be read gives an empty list, just as an empty folder does, and the request is released in
// both cases.
std::vector<std::string> NamesIn(const std::string& folder) {
  uv_fs_t scan;
  std::vector<std::string> names;
  if (uv_fs_scandir(nullptr, &scan, folder.c_str(), 0, nullptr) >= 0) {
    uv_dirent_t entry;
    while (uv_fs_scandir_next(&scan, &entry) != UV_EOF) names.push_back(entry.name);
  }
  uv_fs_req_cleanup(&scan);
  std::sort(names.begin(), names.end());
  return names;
}

// A download to a file keeps the body of an error in memory, where it can be read, but only its first MiB: a few bytes
// of gzip may decode to gigabytes, which no caller asked to hold. The session still reads the answer to its end.
TEST_F(HttpClientTest, KeepsOnlyTheStartOfTheErrorPageOfADownload) {
  // 1 MiB, or 1048576 bytes. The bodies decode to 3 and 16 times as much, so a session that kept
  // more than the start would stand out by its size.
  constexpr size_t kKept = 1 << 20;
  const std::string text = Bytes(3 << 20);
  const std::string zeros(16 << 20, '\0');
  const struct {
    const char* name;
    Reply reply;
    // Refers to one of the strings above, which outlive the table, instead of holding a copy of up
    // to 16 MiB.
    const std::string& body;
    bool in_download_folder;
  } cases[] = {
      {"plain", Respond(404, text), text, false},
      {"gzip", Respond(404, Compress(zeros, 31), "Content-Encoding: gzip\r\n"), zeros, false},
      {"gzip to the download folder", Respond(500, Compress(zeros, 31), "Content-Encoding: gzip\r\n"), zeros, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    HttpServer server;
    server.On("/e", c.reply);
    Session session(KIV_HTTP_METHOD_GET, server.Url("/e"));
    if (c.in_download_folder) {
      // The last case saves under a name that the client makes up in the download folder, the
      // others to a named target. In both ways the folder has to be empty at the end.
      ASSERT_EQ(kivHTTPSetDownloadDirectory(folder.Path().c_str()), 0u);
      kivHTTPSetOption(session, KIV_HTTP_OPTION_SAVE_TO_FILE, 1);
    } else {
      kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, folder.Path("t.bin").c_str());
    }
    EXPECT_EQ(session.Run(), uint32_t{KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR});
    const std::string body = session.Body();
    EXPECT_EQ(body.size(), kKept);
    EXPECT_TRUE(body == c.body.substr(0, kKept));
    uint64_t decoded = 0;
    kivHTTPQueryInfo(session, KIV_HTTP_INFO_DECODED_SIZE, &decoded);
    // The decoded size counts the whole body and not just the part that was kept, which shows that
    // the rest was read and decoded too.
    EXPECT_EQ(decoded, c.body.size());
    EXPECT_TRUE(NamesIn(folder.Path()).empty());
  }
}

// One partial file passes through the ways in which a resume can go. Each part builds on the
// content that the one before it left, as the length of the file decides the range that is asked
// next: after fresh the client asks for bytes=5-. Moving a part would change what the later ones
// expect.
TEST_F(HttpClientTest, ResumesDownloads) {
  TempDir folder;
  const std::string body = Bytes(8192);
  // Half of the 8192 bytes are there already, so the client asks for bytes=4096- and adds the
  // other half behind them.
  const std::string target = folder.Write("part.bin", body.substr(0, 4096));
  HttpServer server;
  server.On("/206", Respond(206, body.substr(4096), "Content-Range: bytes 4096-8191/8192\r\n"));
  Session resumed(KIV_HTTP_METHOD_GET, server.Url("/206"));
  kivHTTPSetOption(resumed, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
  kivHTTPSetOption(resumed, KIV_HTTP_OPTION_RESUME, 1);
  ASSERT_EQ(resumed.Run(), 0u);
  EXPECT_EQ(server.Requests().at(0).Header("Range"), "bytes=4096-");
  EXPECT_EQ(folder.Read("part.bin"), body);

  // A whole answer to a resumed request starts the file again.
  folder.Write("part.bin", "stale bytes that are longer");
  // The answer is shorter than the 27 bytes in the file, so a file that was written over without
  // being emptied would show old text behind the new.
  server.On("/200", Respond(200, "fresh"));
  Session whole(KIV_HTTP_METHOD_GET, server.Url("/200"));
  kivHTTPSetOption(whole, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
  kivHTTPSetOption(whole, KIV_HTTP_OPTION_RESUME, 1);
  ASSERT_EQ(whole.Run(), 0u);
  EXPECT_EQ(folder.Read("part.bin"), "fresh");

  // A part that starts elsewhere than asked is refused, and a 404 leaves the partial file alone.
  server.On("/wrong", Respond(206, "xx", "Content-Range: bytes 0-1/8192\r\n"));
  // The file has 5 bytes, so a part that begins at 0 is not the one asked for and would spoil the
  // file if it were added at the end. No reply is set up for /missing, which is what makes the
  // server answer 404.
  for (const char* path : {"/wrong", "/missing"}) {
    Session failed(KIV_HTTP_METHOD_GET, server.Url(path));
    kivHTTPSetOption(failed, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    kivHTTPSetOption(failed, KIV_HTTP_OPTION_RESUME, 1);
    EXPECT_EQ(failed.Run(), KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR) << path;
    EXPECT_EQ(folder.Read("part.bin"), "fresh") << path;
  }

  // 416 asks again from the start, and the whole answer replaces the partial file.
  server.OnEach("/416", {Raw("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n"), Respond(200, "all")});
  // The first reply meets the request with a range and the second the retry without one, which the
  // headers of the last two requests confirm below.
  Session again(KIV_HTTP_METHOD_GET, server.Url("/416"));
  kivHTTPSetOption(again, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
  kivHTTPSetOption(again, KIV_HTTP_OPTION_RESUME, 1);
  ASSERT_EQ(again.Run(), 0u);
  const auto requests = server.Requests();
  EXPECT_EQ(requests[requests.size() - 2].Header("Range"), "bytes=5-");
  EXPECT_EQ(requests.back().Header("Range"), std::nullopt);
  EXPECT_EQ(folder.Read("part.bin"), "all");

  // That file is replaced only by a retry that succeeds: one that fails leaves it, and the retry's own file goes.
  const std::string refused = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n";
  server.OnEach("/416-busy", {Raw(refused), Respond(503, "busy")});
  server.OnEach("/416-cut",
                {Raw(refused), Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\ncut", Reply::Then::kClose)});
  for (const auto& [path, result] : {std::pair{"/416-busy", KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR},
                                     std::pair{"/416-cut", KIV_HTTP_ERROR_CODE_FAIL_RECV}}) {
    Session failed(KIV_HTTP_METHOD_GET, server.Url(path));
    kivHTTPSetOption(failed, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    kivHTTPSetOption(failed, KIV_HTTP_OPTION_RESUME, 1);
    EXPECT_EQ(failed.Run(), uint32_t{result}) << path;
    EXPECT_EQ(folder.Read("part.bin"), "all") << path;
    // The retry writes beside the target until it has succeeded, so after a failure the folder
    // must hold the target and nothing more.
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>({"part.bin"})) << path;
  }
}

// A range goes into the file where it was asked to start: the last bytes of a resource, whatever their offset, make a
// file of just those bytes, while a range from a given byte on continues the file there.
TEST_F(HttpClientTest, WritesARangeWhereItWasAsked) {
  static uint64_t first_offset;
  const std::string tail = Bytes(100);
  const struct {
    const char* name;
    const char* existing;
    // Declared with 64 bits because they are handed on through a variable argument list, where the
    // option reads them at that width.
    int64_t start, end;
    const char* path;
    std::string expected;
    uint64_t offset;
  } cases[] = {
      {"last bytes, no file", nullptr, 0, -100, "/tail", tail, 4999999900},
      {"last bytes over a longer file", "an older and much longer file than the hundred bytes that come", 0, -100,
       "/tail", tail, 4999999900},
      {"from a byte on", "0123", 4, -1, "/from4", "0123" + tail, 4},
  };
  HttpServer server;
  // The last 100 bytes of 5000000000 start at 4999999900. That does not fit into 32 bits, so an
  // offset that was cut short somewhere on its way would be noticed.
  server.On("/tail", Respond(206, tail, "Content-Range: bytes 4999999900-4999999999/5000000000\r\n"));
  server.On("/from4", Respond(206, tail, "Content-Range: bytes 4-103/104\r\n"));
  for (const auto& c : cases) {
    TempDir folder;
    const std::string target = c.existing ? folder.Write("t.bin", c.existing) : folder.Path("t.bin");
    Session session(KIV_HTTP_METHOD_GET, server.Url(c.path));
    kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    kivHTTPSetOption(session, KIV_HTTP_OPTION_RANGE, c.start, c.end);
    // Begins at the largest value, so that the smallest offset reported replaces it. If the
    // callback did not run at all, the comparison further down fails.
    first_offset = UINT64_MAX;
    kivHTTPSetOption(
        session, KIV_HTTP_OPTION_ON_DATA, +[](KivHttpSession*, void*, uint64_t offset, const char*, int32_t) {
          first_offset = std::min(first_offset, offset);
        });
    ASSERT_EQ(session.Run(), 0u) << c.name;
    // The size is checked before the content is read. Had the tail been written at its offset in
    // the resource, the file would be about 5 GB long, and the assertion stops the test before it
    // tries to load that.
    uv_fs_t stat;
    ASSERT_EQ(uv_fs_stat(nullptr, &stat, target.c_str(), nullptr), 0) << c.name;
    const uint64_t size = stat.statbuf.st_size;
    uv_fs_req_cleanup(&stat);
    ASSERT_EQ(size, c.expected.size()) << c.name;
    EXPECT_TRUE(folder.Read("t.bin") == c.expected) << c.name;
    // The data callback still says where the bytes are in the resource.
    EXPECT_EQ(first_offset, c.offset) << c.name;
  }
}

// Follows the download folder from setting it, through two files saved in it, to losing it again.
// The path of the URL becomes a single file name, with its slashes written as %2F, so that no
// folders are made below the download folder.
TEST_F(HttpClientTest, SavesToTheDownloadFolder) {
  TempDir folder;
  // The backslash is turned into a slash and another slash is put at the end, as the expected path
  // shows. The folder did not exist and is made by the call.
  const std::string downloads = folder.Path("down\\load");
  ASSERT_EQ(kivHTTPSetDownloadDirectory(downloads.c_str()), 0u);
  char buffer[512];
  // Too small for the path. The call fails, but it puts the size that it needs, terminator
  // included, where the caller can use it for a second try.
  int32_t size = 3;
  EXPECT_EQ(kivHTTPGetDownloadDirectory(buffer, &size), KIV_HTTP_ERROR_CODE_FAIL_OTHER);
  const std::string expected = folder.Path("down/load/");
  EXPECT_EQ(size, static_cast<int32_t>(expected.size() + 1));
  size = sizeof buffer;
  ASSERT_EQ(kivHTTPGetDownloadDirectory(buffer, &size), 0u);
  EXPECT_EQ(buffer, expected);
  HttpServer server;
  server.On("/files/report.pdf", Respond(200, "pdf"));
  for (int i = 0; i < 2; ++i) {
    Session session(KIV_HTTP_METHOD_GET, server.Url("/files/report.pdf"));
    kivHTTPSetOption(session, KIV_HTTP_OPTION_SAVE_TO_FILE, 1);
    ASSERT_EQ(session.Run(), 0u);
    const char* path = nullptr;
    kivHTTPQueryInfo(session, KIV_HTTP_INFO_FILE_PATH, &path);
    ASSERT_NE(path, nullptr);
    if (i == 0) {
      EXPECT_EQ(path, expected + "%2Ffiles%2Freport.pdf");
    } else {
      // The free name has two numbers of eight hexadecimal digits before the extension.
      const std::string name = path;
      const std::string stem = expected + "%2Ffiles%2Freport_";
      ASSERT_THAT(name, StartsWith(stem));
      ASSERT_THAT(name, EndsWith(".pdf"));
      // Cuts away the stem in front and the four characters of .pdf behind. What is left is eight
      // digits, an underscore and eight digits, 17 characters in all.
      const std::string numbers = name.substr(stem.size(), name.size() - stem.size() - 4);
      ASSERT_EQ(numbers.size(), 17u) << name;
      EXPECT_EQ(numbers[8], '_');
      EXPECT_EQ(numbers.find_first_not_of("0123456789abcdef_"), std::string::npos) << name;
    }
    EXPECT_EQ(ReadWholeFile(path), "pdf");
  }
  // A folder that cannot be made leaves none; and a new start of the client forgets the folder.
  folder.Write("file", "x");
  // An ordinary file already has the name that would have to be a folder here. After the failure
  // the setting reads as an empty text and not as the folder that was set before.
  EXPECT_EQ(kivHTTPSetDownloadDirectory(folder.Path("file/sub").c_str()), KIV_HTTP_ERROR_CODE_FAIL_CREATE_DIRECTORY);
  size = sizeof buffer;
  ASSERT_EQ(kivHTTPGetDownloadDirectory(buffer, &size), 0u);
  EXPECT_STREQ(buffer, "");
  ASSERT_EQ(kivHTTPSetDownloadDirectory(downloads.c_str()), 0u);
  // The start that follows matches this shutdown, so the client is running again when the fixture
  // shuts it down.
  kivHTTPShutdown();
  ASSERT_EQ(kivHTTPStartup(), 0u);
  size = sizeof buffer;
  ASSERT_EQ(kivHTTPGetDownloadDirectory(buffer, &size), 0u);
  EXPECT_EQ(size, 1);
}

// A resume or a range written in place into a target that did not exist leaves no file when it fails before any of
// the body was stored, as there was none before; a part that did arrive stays for the next resume.
TEST_F(HttpClientTest, LeavesNoEmptyFileWhereAFailedResumeFoundNone) {
  const struct {
    const char* name;
    Reply reply;
    std::function<void(KivHttpSession*)> options;
    KivHttpResult result;
    // Without a value no file may be left; otherwise it is the content that the file must have.
    std::optional<std::string> left;
  } cases[] = {
      {"cut before the body", Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", Reply::Then::kClose),
       [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_RESUME, 1); }, KIV_HTTP_ERROR_CODE_FAIL_RECV,
       std::nullopt},
      {"cut in the body", Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", Reply::Then::kClose),
       [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_RESUME, 1); }, KIV_HTTP_ERROR_CODE_FAIL_RECV, "abc"},
      {"a part not asked for", Respond(206, "efgh", "Content-Range: bytes 4-7/8\r\n"),
       [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_RESUME, 1); }, KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR,
       std::nullopt},
      {"a range, writing refused", Respond(206, "efgh", "Content-Range: bytes 4-7/8\r\n"),
       [](KivHttpSession* s) {
         // Asks from byte 4 on although the file does not exist, and then makes the next write
         // fail. The file gets created but nothing is stored in it, so it has to go again.
         kivHTTPSetOption(s, KIV_HTTP_OPTION_RANGE, int64_t{4}, int64_t{-1});
         Http::TestHooks::FailNextFileStep(Http::TestHooks::FileStep::kWrite);
       },
       KIV_HTTP_ERROR_CODE_FAIL_WRITE_RESPONSE_FILE, std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir folder;
    HttpServer server;
    server.On("/r", c.reply);
    Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
    kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, folder.Path("t.bin").c_str());
    c.options(session);
    EXPECT_EQ(session.Run(), c.result) << c.name;
    EXPECT_EQ(folder.Read("t.bin"), c.left) << c.name;
    // Counts the names in the folder as well, so that a leftover under some other name is noticed.
    EXPECT_EQ(NamesIn(folder.Path()).size(), c.left ? 1u : 0u) << c.name;
  }
}

// Once the file beside the target is made, every step that fails removes it again, and the target stays as it was.
TEST_F(HttpClientTest, RemovesItsTemporaryWhenSavingFails) {
  const struct {
    const char* name;
    // Without a step to refuse, the test makes the target a folder, and the replacement fails by
    // itself.
    std::optional<Http::TestHooks::FileStep> refused;
    KivHttpResult result;
  } cases[] = {
      // Nothing can replace a folder.
      {"folder as target", std::nullopt, KIV_HTTP_ERROR_CODE_FAIL_WRITE_RESPONSE_FILE},
      {"write", Http::TestHooks::FileStep::kWrite, KIV_HTTP_ERROR_CODE_FAIL_WRITE_RESPONSE_FILE},
      {"close", Http::TestHooks::FileStep::kClose, KIV_HTTP_ERROR_CODE_FAIL_OTHER},
      {"rename", Http::TestHooks::FileStep::kRename, KIV_HTTP_ERROR_CODE_FAIL_WRITE_RESPONSE_FILE},
  };
  HttpServer server;
  server.On("/r", Respond(200, Bytes(100000)));
  for (const auto& c : cases) {
    TempDir folder;
    const std::string target = c.refused ? folder.Write("t.txt", "old") : folder.MakeFolder("t.txt");
    // The hook makes the next step of its kind fail, so it is set just before the one session that
    // is meant to run into it.
    if (c.refused) Http::TestHooks::FailNextFileStep(*c.refused);
    Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
    kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    EXPECT_EQ(session.Run(), c.result) << c.name;
    // One name is left in each case, that of the old file or of the folder. A temporary would be a
    // second one.
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>({"t.txt"})) << c.name;
    if (c.refused) {
      EXPECT_EQ(folder.Read("t.txt"), "old") << c.name;
    }
  }
}

// Two downloads of one target that did not exist: the second ends first and puts its file there. The first then keeps
// its hands off that file when it fails, and puts its own there when it succeeds.
TEST_F(HttpClientTest, LeavesTheFileOfAnotherDownloadOfItsTargetAlone) {
  for (const bool first_succeeds : {false, true}) {
    SCOPED_TRACE(first_succeeds ? "the first succeeds" : "the first fails");
    TempDir folder;
    const std::string target = folder.Path("t.txt");
    // Holds the first answer back in the middle of its body until the second download has put its
    // file in place.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    TcpServer server([&, released](Peer& peer) {
      const std::string head = peer.ReadThrough("\r\n\r\n");
      if (head.starts_with("GET /second")) {
        peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond");
        return;
      }
      if (!head.starts_with("GET /first")) return;
      // Announces 10 bytes and sends 5. After the release the other five follow, or the handler
      // returns without them, the connection ends early and the first download fails.
      peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nfirst");
      released.wait();
      if (first_succeeds) peer.Send("-part");
    });
    Session first(KIV_HTTP_METHOD_GET, server.Url("/first"));
    kivHTTPSetOption(first, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    // Set before the send, so that the first piece of the body cannot slip by. Waiting for that
    // piece makes sure that the first download is under way before the second one begins.
    first_data.Watch(first);
    ASSERT_EQ(kivHTTPSendRequest(first), 0u);
    ASSERT_TRUE(first_data.Wait());
    Session second(KIV_HTTP_METHOD_GET, server.Url("/second"));
    kivHTTPSetOption(second, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    ASSERT_EQ(second.Run(), 0u);
    EXPECT_EQ(folder.Read("t.txt"), "second");
    // Has to come before the wait for the first session, since the server that answers it is
    // blocked until then.
    release.set_value();
    EXPECT_EQ(first.outcome.Wait(), first_succeeds ? 0u : uint32_t{KIV_HTTP_ERROR_CODE_FAIL_RECV});
    EXPECT_EQ(folder.Read("t.txt"), first_succeeds ? "first-part" : "second");
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>({"t.txt"}));
  }
}

// A cancel that comes as the finished file is renamed onto the target is taken before the rename, or not at all: what
// the session reports is what became of the target. A shutdown cancels in the same way. A file saved under its own
// name in the download folder needs no rename, and a cancel as it is put in its place removes it, or comes too late.
TEST_F(HttpClientTest, ReportsWhatTheRenameDidWhenCancelledDuringIt) {
  HttpServer server;
  server.On("/r.txt", Respond(200, "new"));
  for (const bool in_download_folder : {false, true}) {
    for (const bool done : {false, true}) {
      SCOPED_TRACE(std::string(in_download_folder ? "in the download folder, " : "onto the target, ") +
                   (done ? "as the rename has ended" : "as the rename begins"));
      TempDir folder;
      const std::string target = folder.Write("t.txt", "old");
      // Counts the calls of the hook: index 0 as the rename begins and index 1 as it has ended. It
      // is static, so the lambda reaches it without capturing it.
      static int moments[2];
      moments[0] = moments[1] = 0;
      // The cancel is sent from inside the hook, at the one moment that the round is about. As the
      // rename begins it can still be prevented, and the session ends with CANCEL; once it has
      // ended the file is in place, and the session reports 0.
      Http::TestHooks::DuringRename([done](KivHttpSession* session, bool now_done) {
        ++moments[now_done];
        if (now_done == done) kivHTTPCancelRequest(session);
      });
      Session session(KIV_HTTP_METHOD_GET, server.Url("/r.txt"));
      if (in_download_folder) {
        ASSERT_EQ(kivHTTPSetDownloadDirectory(folder.Path("down").c_str()), 0u);
        kivHTTPSetOption(session, KIV_HTTP_OPTION_SAVE_TO_FILE, 1);
      } else {
        kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
      }
      const KivHttpResult result = session.Run();
      Http::TestHooks::DuringRename(nullptr);
      EXPECT_EQ(result, done ? 0u : uint32_t{KIV_HTTP_ERROR_CODE_CANCEL});
      if (in_download_folder) {
        EXPECT_EQ(NamesIn(folder.Path("down")).size(), done ? 1u : 0u);
      } else {
        EXPECT_EQ(folder.Read("t.txt"), done ? "new" : "old");
        EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>({"t.txt"}));
      }
      // Each moment comes once, and the end only where the file was put in its place.
      EXPECT_EQ(moments[0], 1);
      EXPECT_EQ(moments[1], done ? 1 : 0);
    }
  }
}

// Memory that runs out as an answer is read ends that session with OUT_OF_MEMORY, as a download's own buffers do, and
// leaves its target as it was; the process and the other sessions go on.
TEST_F(HttpClientTest, EndsASessionThatRunsOutOfMemory) {
  HttpServer server;
  server.On("/plain", Respond(200, Bytes(100000)));
  // The same body in compressed form, as a block to inflate into is needed for a coded answer
  // alone.
  server.On("/gzip", Respond(200, Compress(Bytes(100000), 31), "Content-Encoding: gzip\r\n"));
  const struct {
    const char* name;
    Http::TestHooks::Allocation allocation;
    const char* path;
  } cases[] = {
      {"read buffer", Http::TestHooks::Allocation::kReadBuffer, "/plain"},
      {"inflate block", Http::TestHooks::Allocation::kInflateBlock, "/gzip"},
  };
  for (const auto& c : cases) {
    for (const bool to_file : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (to_file ? ", to a file" : ", to memory"));
      TempDir folder;
      const std::string target = folder.Write("t.txt", "old");
      // Makes the next allocation of that kind fail and no other, so the session that follows this
      // one has to succeed.
      Http::TestHooks::FailNextAllocation(c.allocation);
      Session session(KIV_HTTP_METHOD_GET, server.Url(c.path));
      if (to_file) kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
      EXPECT_EQ(session.Run(), uint32_t{KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY});
      EXPECT_EQ(folder.Read("t.txt"), "old");
      EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>({"t.txt"}));
      Session next(KIV_HTTP_METHOD_GET, server.Url(c.path));
      EXPECT_EQ(next.Run(), 0u);
      EXPECT_EQ(next.Body(), Bytes(100000));
    }
  }
}

// Memory that runs out in a job or a step before the answer, on the loop or on a worker, ends that session alone with
// OUT_OF_MEMORY; where it runs out as the end is logged, the caller still hears the session's own code, once.
TEST_F(HttpClientTest, EndsASessionWhoseJobRunsOutOfMemory) {
  HttpServer server;
  server.On("/r", Respond(200, "done"));
  server.On("/silent", Silence());
  TempDir folder;
  const std::string upload = folder.Write("up.bin", Bytes(1000));
  const struct {
    const char* name;
    Http::TestHooks::Allocation allocation;
    // An upload file moves the building of the request's header from the loop to a worker, which
    // is how the first two cases differ.
    bool uploads;
    KivHttpResult expected;
  } cases[] = {
      {"request header, on the loop", Http::TestHooks::Allocation::kRequestHeader, false,
       KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY},
      {"request header, on a worker", Http::TestHooks::Allocation::kRequestHeader, true,
       KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY},
      {"connect step", Http::TestHooks::Allocation::kConnect, false, KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY},
      {"lookup", Http::TestHooks::Allocation::kLookup, false, KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY},
      {"session time-out", Http::TestHooks::Allocation::kSessionTimeout, false, KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY},
      {"completion log", Http::TestHooks::Allocation::kCompletionLog, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A name of its own, so that the session looks it up on the lookup's thread rather than in what earlier ones found.
    const std::string name = std::string("memory") + std::to_string(&c - cases) + ".test";
    // Gives the name an address without asking a name server, so the lookup itself works wherever
    // it is not the step that is to fail. The index of the case is part of the name, from
    // memory0.test on.
    Http::TestHooks::ResolveTo(name, {"127.0.0.1"});
    const std::string url = "http://" + name + ":" + std::to_string(server.Port()) + "/r";
    Http::TestHooks::FailNextAllocation(c.allocation);
    // The time-out has to fire before it can run out of memory. This case therefore asks for a
    // path that stays silent and sets a limit of 100 ms, while the others get an answer.
    const bool waits = c.allocation == Http::TestHooks::Allocation::kSessionTimeout;
    Session session(c.uploads ? KIV_HTTP_METHOD_POST : KIV_HTTP_METHOD_GET,
                    waits ? "http://" + name + ":" + std::to_string(server.Port()) + "/silent" : url);
    if (waits) kivHTTPSetOption(session, KIV_HTTP_OPTION_SESSION_TIMEOUT, 100);
    if (c.uploads) kivHTTPSetOption(session, KIV_HTTP_OPTION_UPLOAD_FILE, upload.c_str());
    // For the completion log the expected code is 0: the answer had been read in full by then, and
    // a line that cannot be logged does not change the result.
    EXPECT_EQ(session.Run(), c.expected);
    Session next(KIV_HTTP_METHOD_GET, url);
    EXPECT_EQ(next.Run(), 0u);
    EXPECT_EQ(next.Body(), "done");
    // The completion callback writes the count under this lock. Looking at it after another
    // session has run leaves time for a second completion to show itself.
    std::lock_guard lock(session.outcome.mutex);
    EXPECT_EQ(session.outcome.completions, 1);
    Http::TestHooks::ResolveTo(name, {});
  }
}

// Memory that runs out in a step while the finished file is being renamed waits for the rename: the session ends once,
// with a code that agrees with the target.
TEST_F(HttpClientTest, WaitsForTheRenameWhenAStepRunsOutOfMemoryMeanwhile) {
  HttpServer server;
  server.On("/r.txt", Respond(200, "new"));
  TempDir folder;
  const std::string target = folder.Write("t.txt", "old");
  // The loop is held as the rename begins, so that the session's time-out is due, and runs out of memory, before the
  // rename is heard of.
  Http::TestHooks::DuringRename([](KivHttpSession*, bool done) {
    // The hook is called again when the rename has ended, and by then there is nothing left to
    // hold up.
    if (done) return;
    Http::TestHooks::FailNextAllocation(Http::TestHooks::Allocation::kSessionTimeout);
    // Twice the session's time-out of 100 ms, so that it is due as soon as the loop goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  });
  Session session(KIV_HTTP_METHOD_GET, server.Url("/r.txt"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
  kivHTTPSetOption(session, KIV_HTTP_OPTION_SESSION_TIMEOUT, 100);
  const KivHttpResult result = session.Run();
  Http::TestHooks::DuringRename(nullptr);
  // Either result is accepted, as it depends on which event is dealt with first. What has to hold
  // is that 0 goes with the new content and a failure with the old.
  EXPECT_EQ(folder.Read("t.txt"), result == 0 ? "new" : "old");
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>({"t.txt"}));
  Session next(KIV_HTTP_METHOD_GET, server.Url("/r.txt"));
  EXPECT_EQ(next.Run(), 0u);
  std::lock_guard lock(session.outcome.mutex);
  EXPECT_EQ(session.outcome.completions, 1);
}

// A download that is ended while its body comes in leaves neither its temporary nor a changed target, however it ends.
TEST_F(HttpClientTest, RemovesItsTemporaryWhenEndedMidBody) {
  const struct {
    const char* name;
    // The way in which the running download is brought to an end. In the timed-out case it does
    // nothing, and the session's own limit ends the download.
    std::function<void(KivHttpSession*)> end;
    int32_t session_timeout;
    KivHttpResult result;
  } cases[] = {
      {"cancelled", [](KivHttpSession* s) { kivHTTPCancelRequest(s); }, 0, KIV_HTTP_ERROR_CODE_CANCEL},
      {"timed out", [](KivHttpSession*) {}, 1000, KIV_HTTP_ERROR_CODE_SESSION_TIMEOUT},
      {"closed", [](KivHttpSession* s) { kivHTTPClose(s); }, 0, KIV_HTTP_ERROR_CODE_CANCEL},
      {"shut down",
       [](KivHttpSession*) {
         kivHTTPShutdown();
         // Started again at once, so that the number of starts is back where the fixture's
         // shutdown expects it.
         kivHTTPStartup();
       },
       0, KIV_HTTP_ERROR_CODE_CANCEL},
  };
  for (const auto& c : cases) {
    TempDir folder;
    const std::string target = folder.Write("t.txt", "old");
    // Announces 1000000 bytes, sends a tenth of them and then stands still. The download cannot
    // complete by itself and stays in the middle of its body until it is ended.
    TcpServer stalling([](Peer& peer) {
      if (peer.ReadThrough("\r\n\r\n").empty()) return;
      peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + Bytes(100000));
      peer.WaitForClose();
    });
    Outcome outcome;
    // Opened by hand and not through the Session class, whose destructor would close a second time
    // what the closed case has closed already. The outcome is made first, as the completion
    // callback writes to it through the user pointer.
    KivHttpSession* session =
        kivHTTPOpen(KIV_HTTP_METHOD_GET, stalling.Url("/r").c_str(), nullptr, &outcome, OnComplete);
    kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    kivHTTPSetOption(session, KIV_HTTP_OPTION_SESSION_TIMEOUT, c.session_timeout);
    first_data.Watch(session);
    ASSERT_EQ(kivHTTPSendRequest(session), 0u);
    // Once the data callback has run, part of the body has come in, so the end that follows really
    // falls into the transfer.
    ASSERT_TRUE(first_data.Wait()) << c.name;
    c.end(session);
    EXPECT_EQ(outcome.Wait(), c.result) << c.name;
    if (std::string_view(c.name) != "closed") kivHTTPClose(session);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>({"t.txt"})) << c.name;
    EXPECT_EQ(folder.Read("t.txt"), "old") << c.name;
  }
}

// An answer that does not complete the download writes into no file: a resumed one stays as it was to the byte, a
// target is not replaced, and the body of the error is kept in memory.
TEST_F(HttpClientTest, KeepsErrorPagesOutOfTargetFiles) {
  // 4096 bytes, the offset from which the ranged case asks, so an error page written where the
  // range begins would make the file longer.
  const std::string partial = Bytes(4096);
  const struct {
    const char* name;
    std::string path;
    std::function<void(KivHttpSession*)> options;
    KivHttpResult result;
    std::string body;
  } cases[] = {
      {"resumed", "/missing",
       [](KivHttpSession* s) {
         kivHTTPSetOption(s, KIV_HTTP_OPTION_RESUME, 1);
         // Asks for the body whatever the status. Even so it goes to memory and not to the file,
         // as an error page is no part of the download.
         kivHTTPSetOption(s, KIV_HTTP_OPTION_BODY_FOR_ANY_STATUS, 1);
       },
       KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR, "no such file"},
      {"ranged", "/failing",
       [](KivHttpSession* s) {
         kivHTTPSetOption(s, KIV_HTTP_OPTION_RANGE, int64_t{4096}, int64_t{-1});
         kivHTTPSetOption(s, KIV_HTTP_OPTION_BODY_FOR_ANY_STATUS, 1);
       },
       KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR, "oops"},
      {"replaced", "/missing", [](KivHttpSession* s) { kivHTTPSetOption(s, KIV_HTTP_OPTION_BODY_FOR_ANY_STATUS, 1); },
       KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR, "no such file"},
      // A part that nobody asked for, from the middle of the resource, is no whole body either.
      {"part unasked", "/part", [](KivHttpSession*) {}, KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR, ""},
      // Nor is the first part of it, which would replace the target with its beginning.
      {"first part unasked", "/first", [](KivHttpSession*) {}, KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR, ""},
      // A whole answer to a resumed request that cannot empty the file first would leave old bytes after the new.
      {"resumed, emptying refused", "/whole",
       [](KivHttpSession* s) {
         kivHTTPSetOption(s, KIV_HTTP_OPTION_RESUME, 1);
         // Makes the emptying of the file fail, which the whole answer to a resumed request needs
         // first. The session has to stop there, so its code is the one for opening the file, and
         // the old bytes stay.
         Http::TestHooks::FailNextFileStep(Http::TestHooks::FileStep::kTruncate);
       },
       KIV_HTTP_ERROR_CODE_FAIL_OPEN_RESPONSE_FILE, ""},
  };
  HttpServer server;
  server.On("/missing", Respond(404, "no such file"));
  server.On("/failing", Respond(500, "oops"));
  server.On("/whole", Respond(200, "fresh"));
  server.On("/part", Respond(206, "efgh", "Content-Range: bytes 4-7/8\r\n"));
  server.On("/first", Respond(206, "abcd", "Content-Range: bytes 0-3/8\r\n"));
  for (const auto& c : cases) {
    TempDir folder;
    const std::string target = folder.Write("part.bin", partial);
    Session session(KIV_HTTP_METHOD_GET, server.Url(c.path));
    kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    // Called after the target is set and right before the run, as one of the cases also arms a
    // hook for the session about to start.
    c.options(session);
    EXPECT_EQ(session.Run(), c.result) << c.name;
    EXPECT_EQ(session.Body(), c.body) << c.name;
    EXPECT_TRUE(folder.Read("part.bin") == partial) << c.name;
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>({"part.bin"})) << c.name;
  }
}

// Makes a file, fills it and says whether both worked. UV_FS_O_EXCL lets the open fail when the
// name is taken already, so the function cannot write over a file that is there. The null
// callbacks make the calls synchronous.
bool CreateWith(const std::string& path, std::string_view content) {
  uv_fs_t request;
  const uv_file file =
      uv_fs_open(nullptr, &request, path.c_str(), UV_FS_O_WRONLY | UV_FS_O_CREAT | UV_FS_O_EXCL, 0644, nullptr);
  uv_fs_req_cleanup(&request);
  if (file < 0) return false;
  uv_buf_t buffer = uv_buf_init(const_cast<char*>(content.data()), static_cast<unsigned>(content.size()));
  // Kept in a variable, as the request is used again for closing. An error is a negative number
  // and so does not equal the size.
  const int written = uv_fs_write(nullptr, &request, file, &buffer, 1, 0, nullptr);
  uv_fs_req_cleanup(&request);
  uv_fs_close(nullptr, &request, file, nullptr);
  uv_fs_req_cleanup(&request);
  return written == static_cast<int>(content.size());
}

// Another download that takes a name between the moment it is found free and the moment the file is made keeps its
// file: the session makes its own under the next free name.
TEST_F(HttpClientTest, CreatesEachFileUnderANameOfItsOwn) {
  struct Claimed {
    std::mutex mutex;
    std::string path;
  };
  for (const bool into_download_folder : {true, false}) {
    TempDir folder;
    const std::string target = folder.Write("report.pdf", "old");
    if (into_download_folder) {
      ASSERT_EQ(kivHTTPSetDownloadDirectory(folder.Path("down").c_str()), 0u);
    }
    HttpServer server;
    server.On("/files/report.pdf", Respond(200, "ours"));
    const auto claimed = std::make_shared<Claimed>();
    // Called with a name that the session has found free, just before the file is created. The
    // hook takes the first such name for itself and leaves the later ones alone, so that the
    // session gets through with its second choice.
    Http::TestHooks::BeforeCreatingFile([claimed](const std::string& path) {
      std::lock_guard lock(claimed->mutex);
      if (claimed->path.empty() && CreateWith(path, "theirs")) claimed->path = path;
    });
    Session session(KIV_HTTP_METHOD_GET, server.Url("/files/report.pdf"));
    if (into_download_folder)
      kivHTTPSetOption(session, KIV_HTTP_OPTION_SAVE_TO_FILE, 1);
    else
      kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
    const KivHttpResult result = session.Run();
    Http::TestHooks::BeforeCreatingFile(nullptr);
    ASSERT_EQ(result, 0u) << into_download_folder;
    std::lock_guard lock(claimed->mutex);
    ASSERT_FALSE(claimed->path.empty()) << into_download_folder;
    EXPECT_EQ(ReadWholeFile(claimed->path), "theirs") << into_download_folder;
    const char* saved = nullptr;
    kivHTTPQueryInfo(session, KIV_HTTP_INFO_FILE_PATH, &saved);
    ASSERT_NE(saved, nullptr);
    // The path that the session reports must be another than the one taken, and the two files must
    // each have kept their own content.
    EXPECT_NE(saved, claimed->path) << into_download_folder;
    EXPECT_EQ(ReadWholeFile(saved), "ours") << into_download_folder;
    if (into_download_folder) {
      // In the download folder the first choice is the plain name made from the URL, so that is
      // the one the hook took.
      EXPECT_EQ(claimed->path, folder.Path("down/%2Ffiles%2Freport.pdf"));
    } else {
      // With a target the name that was taken is that of the temporary beside it, which begins
      // with report_. The finished file still ends up under the target's own name.
      EXPECT_THAT(claimed->path, StartsWith(folder.Path("report_")));
      EXPECT_EQ(saved, target);
    }
  }
}

// The offset handed to the callback counts within the resource and not within the answer, so the
// first byte of the range 100-109 is reported at 100. The start callback comes once. A body that
// goes to the callback is not kept in memory as well, which leaves Body empty.
TEST_F(HttpClientTest, HandsTheBodyToItsDataCallback) {
  struct Seen {
    std::string data;
    uint64_t first_offset = UINT64_MAX;
    int starts = 0;
  };
  static Seen seen;
  seen = {};
  HttpServer server;
  server.On("/r", Respond(206, "0123456789", "Content-Range: bytes 100-109/200\r\n"));
  Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
  kivHTTPSetOption(session, KIV_HTTP_OPTION_RANGE, int64_t{100}, int64_t{109});
  kivHTTPSetOption(
      session, KIV_HTTP_OPTION_ON_DATA, +[](KivHttpSession*, void*, uint64_t offset, const char* data, int32_t length) {
        // The largest value marks the offset as not yet set, so later calls leave the first one
        // alone.
        if (seen.first_offset == UINT64_MAX) seen.first_offset = offset;
        seen.data.append(data, static_cast<size_t>(length));
      });
  kivHTTPSetOption(
      session, KIV_HTTP_OPTION_ON_DOWNLOAD_START,
      +[](KivHttpSession*, void*, const char*, uint64_t, uint64_t, uint64_t) { ++seen.starts; });
  ASSERT_EQ(session.Run(), 0u);
  EXPECT_EQ(seen.data, "0123456789");
  EXPECT_EQ(seen.first_offset, 100u);
  EXPECT_EQ(seen.starts, 1);
  EXPECT_EQ(session.Body(), "");
}

// A cancel stops a compressed body between its blocks: what one read of it decodes to is not handed on after the end.
TEST_F(HttpClientTest, HandsOnNoMoreOfACompressedBodyOnceCancelled) {
  static std::atomic<int> calls;
  HttpServer server;
  // 16 MiB of zeros shrink to a tiny part of their size, so that a single read brings input for
  // many blocks of output. There is plenty left to hand on when the cancel comes.
  server.On("/zeros", Respond(200, Compress(std::string(16 << 20, '\0'), 31), "Content-Encoding: gzip\r\n"));
  calls = 0;
  Session session(KIV_HTTP_METHOD_GET, server.Url("/zeros"));
  kivHTTPSetOption(
      session, KIV_HTTP_OPTION_ON_DATA, +[](KivHttpSession* s, void*, uint64_t, const char*, int32_t) {
        // Cancels from inside the first call and counts on, so that a second call would be seen in
        // the check below.
        if (++calls == 1) kivHTTPCancelRequest(s);
      });
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_CANCEL);
  EXPECT_EQ(calls, 1);
}

// The loop thread reads small answers into memory itself, but every callback except the upload progress still runs on
// the worker pool, with or without the callbacks that keep the reading there, and also for a body large enough to be
// read beside the jobs that hand it on.
TEST_F(HttpClientTest, CallsBackFromTheWorkerPoolAndReportsUploadsFromTheLoop) {
  struct Threads {
    std::mutex mutex;
    // A default id belongs to no thread, so a slot that still has it shows that its callback did
    // not run.
    std::thread::id progress, data, start, complete;
    bool data_on_loop = false;
    // Stores the calling thread under the lock, as the calls come from several threads. For data
    // it also compares with the progress slot, which holds the loop's thread, and keeps a match in
    // a flag, because the next data call overwrites the slot.
    void Note(std::thread::id& slot) {
      std::lock_guard lock(mutex);
      slot = std::this_thread::get_id();
      // The upload comes first, so each later call can be told apart from the loop.
      if (&slot == &data) data_on_loop |= slot == progress;
    }
  };
  static Threads threads;
  HttpServer server;
  server.On("/small", Respond(200, "answer"));
  server.On("/large", Respond(200, Bytes(2 << 20)));
  for (const char* path : {"/small", "/large"}) {
    for (const bool with_data : {false, true}) {
      SCOPED_TRACE(std::string(path) + (with_data ? ", with data" : ""));
      threads.progress = threads.data = threads.start = threads.complete = {};
      threads.data_on_loop = false;
      Outcome outcome;
      KivHttpSession* const session = kivHTTPOpen(
          KIV_HTTP_METHOD_POST, server.Url(path).c_str(), nullptr, &outcome,
          +[](KivHttpSession* done, void* user, KivHttpResult result) {
            threads.Note(threads.complete);
            // Signals the outcome last, so that the thread is noted before the test wakes up and
            // compares it.
            OnComplete(done, user, result);
          });
      // Gives the progress callback something to report. That callback runs on the loop, and its
      // thread is what the others are compared with.
      kivHTTPSetOption(session, KIV_HTTP_OPTION_BODY, "body", 4);
      kivHTTPSetOption(
          session, KIV_HTTP_OPTION_ON_UPLOAD_PROGRESS,
          +[](KivHttpSession*, void*, uint64_t, const char*, int32_t, uint64_t) { threads.Note(threads.progress); });
      if (with_data) {
        kivHTTPSetOption(
            session, KIV_HTTP_OPTION_ON_DATA,
            +[](KivHttpSession*, void*, uint64_t, const char*, int32_t) { threads.Note(threads.data); });
        kivHTTPSetOption(
            session, KIV_HTTP_OPTION_ON_DOWNLOAD_START,
            +[](KivHttpSession*, void*, const char*, uint64_t, uint64_t, uint64_t) { threads.Note(threads.start); });
      }
      ASSERT_EQ(kivHTTPSendRequest(session), 0u);
      EXPECT_EQ(outcome.Wait(), 0u);
      kivHTTPClose(session);
      std::lock_guard lock(threads.mutex);
      const std::thread::id loop = threads.progress;
      EXPECT_NE(loop, std::thread::id());
      EXPECT_NE(threads.complete, loop);
      EXPECT_NE(threads.complete, std::thread::id());
      if (with_data) {
        EXPECT_FALSE(threads.data_on_loop);
        EXPECT_NE(threads.start, loop);
        EXPECT_NE(threads.data, std::thread::id());
      }
    }
  }
}

// Serves two answers, one with a length and one that is chunked and compressed, cut after each
// number of bytes from none to the whole, with the connection closed or reset behind them. A
// shortened answer has to end in an error, reported once, with the target unchanged.
TEST_F(HttpClientTest, SurvivesAnAnswerCutAtAnyByte) {
  const std::string plain = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Type: text/plain\r\n\r\n0123456789";
  const std::string gzip_body = Compress("compressed body text", 31);
  std::string framed_text = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n";
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", gzip_body.size());
  framed_text += size + gzip_body + "\r\n0\r\n\r\n";
  const std::string& framed = framed_text;
  TempDir folder;
  const std::string target = folder.Write("target.txt", "old");
  for (const std::string* answer : {&plain, &framed}) {
    HttpServer server;
    // The request itself says where to cut: /cut?k=12&reset sends 12 bytes and then resets. One
    // server thus does for the whole range of lengths. The conversion with stoul stops by itself
    // at the ampersand.
    server.On("/cut", [answer](const ReceivedRequest& request) {
      const std::string target = request.Target();
      const size_t at = std::stoul(target.substr(target.find("k=") + 2));
      const bool reset = target.find("reset") != std::string::npos;
      return Reply{answer->substr(0, at), reset ? Reply::Then::kReset : Reply::Then::kClose};
    });
    for (size_t at = 0; at <= answer->size(); ++at) {
      for (const bool reset : {false, true}) {
        const std::string url = server.Url("/cut?k=" + std::to_string(at) + (reset ? "&reset" : ""));
        Session session(KIV_HTTP_METHOD_GET, url);
        kivHTTPSetOption(session, KIV_HTTP_OPTION_TARGET_FILE, target.c_str());
        const KivHttpResult result = session.Run();
        EXPECT_EQ(session.outcome.completions, 1) << url;
        if (at == answer->size()) {
          // Whether a reset loses what was sent before it is up to the system.
          if (!reset) {
            EXPECT_EQ(result, 0u) << url;
          }
          // The whole answer may have replaced the content, so old is put back for the runs that
          // follow.
          folder.Write("target.txt", "old");
          continue;
        }
        // Two codes are accepted, as a cut can be noticed as a lost connection or as an answer
        // that cannot be parsed.
        EXPECT_THAT(result, testing::AnyOf(KIV_HTTP_ERROR_CODE_FAIL_RECV, KIV_HTTP_ERROR_CODE_FAIL_PARSE_RESPONSE))
            << url;
        EXPECT_EQ(folder.Read("target.txt"), "old") << url;
      }
    }
    uv_fs_t scan;
    ASSERT_GE(uv_fs_scandir(nullptr, &scan, folder.Path().c_str(), 0, nullptr), 0);
    uv_dirent_t entry;
    std::vector<std::string> names;
    while (uv_fs_scandir_next(&scan, &entry) != UV_EOF) names.push_back(entry.name);
    uv_fs_req_cleanup(&scan);
    EXPECT_EQ(names, std::vector<std::string>({"target.txt"}));
  }
}

// --- Proxies ---------------------------------------------------------------------------------------------------------

TEST_F(HttpClientTest, TunnelsThroughAnHttpProxy) {
  struct Case {
    const char* user;
    const char* password;
    std::string reply;
    KivHttpResult result;
    // Without a value the CONNECT request must not have the header at all. A user with a null
    // password still gets one.
    std::optional<std::string> authorization;
  };
  const Case cases[] = {
      {"user", "pass", "HTTP/1.1 200 Connection established\r\n\r\n", 0, "Basic dXNlcjpwYXNz"},
      {"user", nullptr, "HTTP/1.1 200 OK\r\n\r\n", 0, "Basic dXNlcjo="},
      {nullptr, nullptr, "HTTP/1.0 200 OK\r\n\r\n", 0, std::nullopt},
      {"u", "p", "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY, {}},
      {nullptr, nullptr, "HTTP/1.1 502 Bad Gateway\r\n\r\n", KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_CONNECT, {}},
  };
  for (const Case& c : cases) {
    // Guards the strings that the proxy's thread writes and the test compares after the run.
    std::mutex mutex;
    std::string connect_head;
    std::string tunnelled;
    TcpServer proxy([&](Peer& peer) {
      const std::string head = peer.ReadThrough("\r\n\r\n");
      {
        std::lock_guard lock(mutex);
        connect_head = head;
      }
      // The reply comes in two pieces.
      peer.Send(c.reply.substr(0, 5));
      // The first piece ends after HTTP/, and the pause lets the client read it by itself, so a
      // client that counted on the whole status line in one read would fail here.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      peer.Send(c.reply.substr(5));
      // After its reply the proxy plays the target too, so target.test need not exist. The request
      // that comes through the tunnel names the path alone, as if the client spoke to the target
      // directly.
      const std::string request = peer.ReadThrough("\r\n\r\n");
      {
        std::lock_guard lock(mutex);
        tunnelled = request;
      }
      peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nvia it");
    });
    const std::string host = "127.0.0.1";
    const KivHttpProxyInfo info{KIV_HTTP_PROXY_HTTP, host.c_str(), proxy.Port(), c.user, c.password, nullptr};
    Session session(KIV_HTTP_METHOD_GET, "http://target.test:8080/x", &info);
    EXPECT_EQ(session.Run(), c.result);
    std::lock_guard lock(mutex);
    EXPECT_THAT(connect_head, StartsWith("CONNECT target.test:8080 HTTP/1.1\r\nHost: target.test:8080\r\n"));
    // After a refusal there is no request through the tunnel to compare. The code tells a proxy
    // that wants other credentials, 407, from one that could not reach the target, 502.
    if (c.result != 0) continue;
    EXPECT_EQ(session.Body(), "via it");
    const ReceivedRequest parsed{connect_head};
    EXPECT_EQ(parsed.Header("Proxy-Authorization"), c.authorization);
    EXPECT_THAT(tunnelled, StartsWith("GET /x HTTP/1.1\r\nHost: target.test\r\n"));
  }
}

// The connect time-out covers the handshake with the proxy, however slowly the proxy answers: a reply that trickles in
// a byte at a time, or a silence after the first byte.
TEST_F(HttpClientTest, EndsAProxyHandshakeWithinTheConnectTimeOut) {
  struct Case {
    const char* name;
    uint32_t type;
    KivHttpResult result;
  };
  const Case cases[] = {
      {"HTTP", KIV_HTTP_PROXY_HTTP, KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_RECV},
      {"SOCKS5", KIV_HTTP_PROXY_SOCKS5, KIV_HTTP_ERROR_CODE_RECV_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TcpServer proxy([&](Peer& peer) {
      // Takes the three bytes of the greeting, sends the first byte of the two that make up its
      // reply and then waits for the client to leave.
      if (c.type == KIV_HTTP_PROXY_SOCKS5) {
        peer.Read(3);
        peer.Send("\5");
        peer.WaitForClose();
        return;
      }
      peer.ReadThrough("\r\n\r\n");
      // The head has no blank line at its end and so does not complete. At 300 ms a byte its 109
      // bytes take over half a minute, yet no single wait comes near the transfer time-out of 1000
      // ms. A limit on the handshake as a whole is what can end it in time.
      const std::string reply = "HTTP/1.1 200 Connection established\r\nX-Slow: " + std::string(64, 's');
      for (const char byte : reply) {
        if (!peer.Send(std::string(1, byte))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
    });
    const std::string host = "127.0.0.1";
    const KivHttpProxyInfo info{c.type, host.c_str(), proxy.Port(), nullptr, nullptr, nullptr};
    Session session(KIV_HTTP_METHOD_GET, "http://target.test/x", &info);
    kivHTTPSetOption(session, KIV_HTTP_OPTION_CONNECT_TIMEOUT, 1000);
    kivHTTPSetOption(session, KIV_HTTP_OPTION_TRANSFER_TIMEOUT, 1000);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(session.Run(), c.result);
    // Leaves a slow machine some room above the 1000 ms of the time-outs, and is still far below
    // the time that the slow reply would take.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(2500));
  }
}

TEST_F(HttpClientTest, TunnelsThroughASocks5Proxy) {
  struct Case {
    const char* user;
    std::string target;
    std::string greeting_reply;
    std::string connect_reply;
    KivHttpResult result;
    std::string expected_request;
  };
  // The byte strings hold zeros, so they are built with their lengths. This reply reports success,
  // followed by an IPv4 address of four bytes and a port of two: 0x1f90 is 8080.
  const std::string ok4 = std::string("\5\0\0\1\x7f\0\0\1\x1f\x90", 10);
  // An address goes out as four bytes, which makes a request of 10. A name goes out as text with
  // its length in front, so the client does not look it up: 4 + 1 + 9 + 2 = 16 bytes for
  // name.test. The HTTPS case gets as far as asking for the tunnel, with port 443 as 0x01bb, and
  // is refused after that.
  const Case cases[] = {
      {nullptr, "http://10.1.2.3:80/x", std::string("\5\0", 2), ok4, 0, std::string("\5\1\0\1\x0a\1\2\3\0\x50", 10)},
      {nullptr, "http://name.test:8080/x", std::string("\5\0", 2), ok4, 0,
       std::string("\5\1\0\3\x09name.test\x1f\x90", 16)},
      {"user", "http://10.1.2.3:80/x", std::string("\5\2", 2), ok4, 0, std::string("\5\1\0\1\x0a\1\2\3\0\x50", 10)},
      {nullptr, "http://10.1.2.3:80/x", std::string("\5\xff", 2), ok4, KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY, ""},
      {nullptr, "http://10.1.2.3:80/x", std::string("\5\0", 2), std::string("\5\0\0\3\1a\0\0", 8),
       KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY, std::string("\5\1\0\1\x0a\1\2\3\0\x50", 10)},
      {nullptr, "https://10.1.2.3/x", std::string("\5\0", 2), ok4, KIV_HTTP_ERROR_CODE_NOT_SUPPORT_HTTPS,
       std::string("\5\1\0\1\x0a\1\2\3\1\xbb", 10)},
  };
  for (const Case& c : cases) {
    std::mutex mutex;
    std::string greeting, credentials, request;
    TcpServer proxy([&](Peer& peer) {
      const std::string hello = peer.Read(3);
      {
        std::lock_guard lock(mutex);
        greeting = hello;
      }
      // The two bytes of the reply come one at a time, so the client has to wait for the second
      // before it decides.
      peer.Send(c.greeting_reply.substr(0, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      peer.Send(c.greeting_reply.substr(1));
      // Method 2 asks for a user and a password: a version byte, then each text with its length in
      // front, 1 + 1 + 4 + 1 + 4 = 11 bytes. The zero in the reply accepts them.
      if (c.greeting_reply[1] == 2) {
        const std::string login = peer.Read(1 + 1 + 4 + 1 + 4);
        std::lock_guard lock(mutex);
        credentials = login;
        peer.Send(std::string("\1\0", 2));
      }
      // Where no request is expected the read still asks for 10 bytes, and it comes back when the
      // client has hung up.
      const std::string command = peer.Read(c.expected_request.empty() ? 10 : c.expected_request.size());
      {
        std::lock_guard lock(mutex);
        request = command;
      }
      peer.Send(c.connect_reply);
      peer.ReadThrough("\r\n\r\n");
      peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nsocks");
    });
    const std::string host = "127.0.0.1";
    const KivHttpProxyInfo info{KIV_HTTP_PROXY_SOCKS5,     host.c_str(), proxy.Port(), c.user,
                                c.user ? "pass" : nullptr, nullptr};
    Session session(KIV_HTTP_METHOD_GET, c.target, &info);
    EXPECT_EQ(session.Run(), c.result) << c.target;
    std::lock_guard lock(mutex);
    // The greeting offers one method: 2 when a user is given and 0 when none is.
    EXPECT_EQ(greeting, std::string("\5\1") + (c.user ? '\2' : '\0'));
    if (c.user) {
      EXPECT_EQ(credentials, std::string("\1\4user\4pass", 11));
    }
    if (!c.expected_request.empty()) {
      EXPECT_EQ(request, c.expected_request);
    }
    if (c.result == 0) {
      EXPECT_EQ(session.Body(), "socks");
    }
  }
}

TEST_F(HttpClientTest, NamesWhatIsWrongWithASocks5Reply) {
  // Each reply departs from a good one in one field: the version, the status, the reserved byte or
  // the address type. The session ends with the same code for the four of them, so the line in the
  // log is what tells a reader which field was wrong.
  const struct {
    std::string reply;
    const char* line;
  } cases[] = {
      {std::string("\4\0\0\1\x7f\0\0\1\0\x50", 10), "_step3_recv_result, invalid version, ver=4"},
      {std::string("\5\1\0\1\x7f\0\0\1\0\x50", 10), "_step3_recv_result, svr reply fail, ver=1"},
      {std::string("\5\0\1\1\x7f\0\0\1\0\x50", 10), "_step3_recv_result, resv not zero, resv=1"},
      {std::string("\5\0\0\3\1a\0\x50", 8), "_step3_recv_result, invalid address type, atype=3"},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard lock(log_mutex);
      log_lines.clear();
    }
    TcpServer proxy([&](Peer& peer) {
      peer.Read(3);
      peer.Send(std::string("\5\0", 2));
      peer.Read(10);
      peer.Send(c.reply);
      // Stays connected after the reply, so that the session ends because of what it read and not
      // because the proxy left.
      peer.WaitForClose();
    });
    const std::string host = "127.0.0.1";
    const KivHttpProxyInfo info{KIV_HTTP_PROXY_SOCKS5, host.c_str(), proxy.Port(), nullptr, nullptr, nullptr};
    Session session(KIV_HTTP_METHOD_GET, "http://10.1.2.3:80/x", &info);
    EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY) << c.line;
    EXPECT_THAT(Log(), Contains(HasSubstr(c.line)));
  }
}

TEST_F(HttpClientTest, NamesTheStepAtWhichAProxyGoesAway) {
  const struct {
    uint32_t type;
    // How much of the greeting the proxy reads before it leaves. For SOCKS5 a 0 stands for leaving
    // later, after the greeting was answered and the CONNECT request read. The HTTP case does not
    // use the number.
    size_t read_before_close;
    KivHttpResult result;
    const char* line;
  } cases[] = {
      {KIV_HTTP_PROXY_SOCKS5, 3, KIV_HTTP_ERROR_CODE_FAIL_RECV, "_step1_recv_result, connection closed, result=0."},
      {KIV_HTTP_PROXY_SOCKS5, 0, KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_RECV, "_step3_recv_result, length=0"},
      {KIV_HTTP_PROXY_HTTP, 1, KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_RECV, "_on_recv_result, failed, status=0."},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard lock(log_mutex);
      log_lines.clear();
    }
    TcpServer proxy([&](Peer& peer) {
      if (c.type == KIV_HTTP_PROXY_HTTP) {
        peer.ReadThrough("\r\n\r\n");
      } else if (c.read_before_close == 0) {
        // Through the greeting, then gone once the CONNECT request is in.
        peer.Read(3);
        peer.Send(std::string("\5\0", 2));
        peer.Read(10);
      } else {
        peer.Read(c.read_before_close);
      }
    });
    const std::string host = "127.0.0.1";
    const KivHttpProxyInfo info{c.type, host.c_str(), proxy.Port(), nullptr, nullptr, nullptr};
    Session session(KIV_HTTP_METHOD_GET, "http://10.1.2.3:80/x", &info);
    EXPECT_EQ(session.Run(), c.result) << c.line;
    EXPECT_THAT(Log(), Contains(std::string("kivhttp: ") + c.line));
  }
  // A port on which nothing listens. The proxy is not reached at all, so the code is that of a
  // failed connection and not one about the proxy's behaviour.
  const KivHttpProxyInfo unreachable{KIV_HTTP_PROXY_HTTP, "127.0.0.1", UnusedPort(), nullptr, nullptr, nullptr};
  Session session(KIV_HTTP_METHOD_GET, "http://10.1.2.3:80/x", &unreachable);
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_FAIL_CONNECT);
  EXPECT_THAT(Log(), Contains("kivhttp: _basic_auth_on_connect_result, failed, result=" +
                              std::to_string(KIV_HTTP_ERROR_CODE_FAIL_CONNECT)));
}

TEST_F(HttpClientTest, RefusesUnusableProxies) {
  // Port 0 cannot be connected to, so the proxy is refused as a setting and has a code other than
  // that of a failed connection.
  const KivHttpProxyInfo no_port{KIV_HTTP_PROXY_HTTP, "127.0.0.1", 0, nullptr, nullptr, nullptr};
  Session session(KIV_HTTP_METHOD_GET, "http://127.0.0.1:1/", &no_port);
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_INVALID_PROXY);
  // SOCKS5 gives the length of the user's name in one byte, so 255 characters are the most it can
  // carry and 256 are one too many.
  const std::string long_user(256, 'u');
  const KivHttpProxyInfo socks{KIV_HTTP_PROXY_SOCKS5, "127.0.0.1", 1080, long_user.c_str(), nullptr, nullptr};
  Session too_long(KIV_HTTP_METHOD_GET, "http://127.0.0.1:1/", &socks);
  EXPECT_EQ(too_long.Run(), KIV_HTTP_ERROR_CODE_INVALID_PROXY);
  // A default proxy goes to every session opened without one, unless the session asks for none.
  HttpServer server;
  server.On("/r", Respond(200, "direct"));
  ASSERT_EQ(kivHTTPSetDefaultProxy(&no_port), 0u);
  Session by_default(KIV_HTTP_METHOD_GET, server.Url("/r"));
  EXPECT_EQ(by_default.Run(), KIV_HTTP_ERROR_CODE_INVALID_PROXY);
  Session direct(KIV_HTTP_METHOD_GET, server.Url("/r"));
  // A null proxy is a choice of its own and overrides the default, which the session before has
  // shown to be in force.
  kivHTTPSetOption(direct, KIV_HTTP_OPTION_PROXY, nullptr);
  EXPECT_EQ(direct.Run(), 0u);
}

// --- Failures, time-outs and cancelling ------------------------------------------------------------------------------

TEST_F(HttpClientTest, ReportsConnectFailures) {
  // The sessions fail at different points: nobody listens, the scheme is not supported, the method
  // is unknown, the text is no URL, and the name cannot be looked up. The first and the last share
  // the code FAIL_CONNECT, so the log is needed to tell a failed lookup from a refused connection.
  Session refused(KIV_HTTP_METHOD_GET, "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/");
  EXPECT_EQ(refused.Run(), KIV_HTTP_ERROR_CODE_FAIL_CONNECT);
  Session https(KIV_HTTP_METHOD_GET, "https://127.0.0.1/");
  EXPECT_EQ(https.Run(), KIV_HTTP_ERROR_CODE_NOT_SUPPORT_HTTPS);
  EXPECT_THAT(Log(), Contains("kivhttp: _on_async_start_connect, not support https, url=https://127.0.0.1/"));
  Session method(7, "http://127.0.0.1/");
  EXPECT_EQ(method.Run(), KIV_HTTP_ERROR_CODE_METHOD_NOT_SUPPORT);
  Session url(KIV_HTTP_METHOD_GET, "nothing");
  EXPECT_EQ(url.Run(), KIV_HTTP_ERROR_CODE_INVALID_URL);
  // A name with an empty label, which the resolver refuses without asking a name server. Its status is the event
  // library's, the same on every system.
  Session unknown(KIV_HTTP_METHOD_GET, "http://a..b/");
  EXPECT_EQ(unknown.Run(), KIV_HTTP_ERROR_CODE_FAIL_CONNECT);
  EXPECT_THAT(Log(), Contains(HasSubstr("kivhttp: _on_dns_result, fail, status=" + std::to_string(UV_EAI_NONAME) +
                                        ", host=a..b, time=")));
}

TEST_F(HttpClientTest, ResolvesNamesAndConnectsOverTheFamilyThatAnswers) {
  HttpServer server;
  server.On("/r", Respond(200, "by name"));
  // The server listens on IPv4 alone, so an IPv6 attempt fails while the IPv4 one succeeds.
  Session session(KIV_HTTP_METHOD_GET, "http://localhost:" + std::to_string(server.Port()) + "/r");
  ASSERT_EQ(session.Run(), 0u);
  EXPECT_EQ(session.Body(), "by name");
  // The header has the name as the URL gives it, not the address that it was resolved to, and
  // leaves out the port.
  EXPECT_EQ(server.Requests().at(0).Header("Host"), "localhost");
}

TEST_F(HttpClientTest, EndsWaitingSessionsAtOnce) {
  HttpServer server;
  server.On("/silent", Silence());
  // Three sessions wait for an answer that does not come. The session time-out, a cancel and the
  // transfer time-out end one each, and each way has a code of its own, so that a caller can tell
  // which limit was reached.
  Session timed(KIV_HTTP_METHOD_GET, server.Url("/silent"));
  kivHTTPSetOption(timed, KIV_HTTP_OPTION_SESSION_TIMEOUT, 100);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(timed.Run(), KIV_HTTP_ERROR_CODE_SESSION_TIMEOUT);
  // Generous next to the 100 ms that were asked for, but well below the minute that Run would
  // wait, so it tells a session that was ended from one that just stalled.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

  Session cancelled(KIV_HTTP_METHOD_GET, server.Url("/silent"));
  ASSERT_EQ(kivHTTPSendRequest(cancelled), 0u);
  // The count includes the request of the session before. Waiting for it makes sure that the
  // cancel meets a session whose request is out and not one that is still on its way.
  ASSERT_TRUE(server.WaitForRequests(2));
  EXPECT_EQ(kivHTTPCancelRequest(cancelled), 0u);
  EXPECT_EQ(cancelled.outcome.Wait(), KIV_HTTP_ERROR_CODE_CANCEL);

  Session slow(KIV_HTTP_METHOD_GET, server.Url("/silent"));
  kivHTTPSetOption(slow, KIV_HTTP_OPTION_TRANSFER_TIMEOUT, 200);
  EXPECT_EQ(slow.Run(), KIV_HTTP_ERROR_CODE_RECV_TIMEOUT);
}

TEST_F(HttpClientTest, ClosesFromInsideTheCompletionCallback) {
  HttpServer server;
  server.On("/r", Respond(200, "x"));
  // Lives on the stack of the test, so the test has to wait until the callback has finished with
  // it.
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
  } done;
  KivHttpSession* session = kivHTTPOpen(KIV_HTTP_METHOD_GET, server.Url("/r").c_str(), nullptr, &done,
                                        [](KivHttpSession* s, void* user, KivHttpResult) {
                                          // The answer can still be queried here, up to the close.
                                          // Afterwards the callback leaves the session alone and
                                          // goes on with the user pointer, which belongs to the
                                          // test.
                                          uint32_t status = 0;
                                          kivHTTPQueryInfo(s, KIV_HTTP_INFO_STATUS_CODE, &status);
                                          EXPECT_EQ(status, 200u);
                                          EXPECT_EQ(kivHTTPClose(s), 0u);
                                          auto* d = static_cast<Done*>(user);
                                          std::lock_guard lock(d->mutex);
                                          d->closed = true;
                                          // Notified while the lock is held, so that the test
                                          // cannot wake up and destroy the object while this call
                                          // is still using it.
                                          d->changed.notify_all();
                                        });
  ASSERT_EQ(kivHTTPSendRequest(session), 0u);
  std::unique_lock lock(done.mutex);
  EXPECT_TRUE(done.changed.wait_for(lock, std::chrono::seconds(30), [&] { return done.closed; }));
}

// The limit is read when the client starts, and then once a second.
void RestartWithLimit(uint32_t limit) {
  // The limit is set while the client is stopped, so that the start that follows already reads it.
  // One shutdown and one start leave the number of starts as the fixture left it.
  kivHTTPShutdown();
  kivHTTPSetConfig(KIV_HTTP_CONFIG_MAX_RUNNING, limit);
  ASSERT_EQ(kivHTTPStartup(), 0u);
}

TEST_F(HttpClientTest, ShutdownCompletesEverySession) {
  // With room for three, two of the five sessions are still queued when the shutdown comes. They
  // have to be completed as well, with the same CANCEL, although they have sent nothing; the
  // server sees three requests.
  RestartWithLimit(3);
  HttpServer server;
  server.On("/silent", Silence());
  std::vector<std::unique_ptr<Session>> sessions;
  for (int i = 0; i < 5; ++i) {
    sessions.push_back(std::make_unique<Session>(KIV_HTTP_METHOD_GET, server.Url("/silent")));
    ASSERT_EQ(kivHTTPSendRequest(*sessions.back()), 0u);
  }
  ASSERT_TRUE(server.WaitForRequests(3));
  ASSERT_EQ(kivHTTPStartup(), 0u);  // Counted only: the next shutdown stops nothing.
  kivHTTPShutdown();
  kivHTTPShutdown();
  // No wait is needed here, as the shutdown returns after the sessions have been completed.
  for (auto& session : sessions) {
    EXPECT_EQ(session->outcome.completions, 1);
    EXPECT_EQ(session->outcome.result, KIV_HTTP_ERROR_CODE_CANCEL);
  }
  EXPECT_EQ(server.Requests().size(), 3u);
  // The task manager is idle only once the last of them has completed.
  auto lines = Log();
  const auto last_stop = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
    return line.find("uninit_flow_start") != std::string::npos;
  });
  ASSERT_NE(last_stop, lines.rend());
  // The search ran backwards, and base points just behind the line it found. What is left is the
  // log of the last stop, without that of the stop made by RestartWithLimit.
  lines.erase(lines.begin(), last_stop.base());
  EXPECT_THAT(lines, Contains(HasSubstr("task mgr, stopping, download_alive=")));
  EXPECT_THAT(lines, Contains(HasSubstr("task mgr, stop ok, tick=")));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("_start_stop_task_mgr, idle, notify result."))));
  // With the client stopped a session can still be opened, but sending it is refused at once and
  // so is setting the folder.
  Session late(KIV_HTTP_METHOD_GET, server.Url("/silent"));
  EXPECT_EQ(kivHTTPSendRequest(late), KIV_HTTP_ERROR_CODE_FAIL_START_ASYNC);
  EXPECT_EQ(kivHTTPSetDownloadDirectory("x"), KIV_HTTP_ERROR_CODE_NOT_INITIALIZED);
  sessions.clear();
  // The limit goes back to 0 before the client starts again, and the start gives the fixture's
  // shutdown something to match.
  kivHTTPSetConfig(KIV_HTTP_CONFIG_MAX_RUNNING, 0);
  ASSERT_EQ(kivHTTPStartup(), 0u);
}

TEST_F(HttpClientTest, StartsTheNewestFirstWithinTheLimit) {
  RestartWithLimit(3);
  for (const bool at_tail : {false, true}) {
    HttpServer server;
    // The first gate holds the three sessions that fill the list. The second holds the numbered
    // ones once they have started, so that no others can follow before the test has seen which
    // came first.
    Gate holding, numbered;
    server.On("/hold", holding.Then(Respond(200)));
    server.On("/r", numbered.Then(Respond(200)));
    std::vector<std::unique_ptr<Session>> sessions;
    const auto send = [&](const std::string& path) {
      sessions.push_back(std::make_unique<Session>(KIV_HTTP_METHOD_GET, server.Url(path)));
      // At the tail the queue is served in the order of sending, so 0, 1 and 2 start first.
      // Otherwise a new session goes to the front, and the last three sent, 5, 4 and 3, are the
      // first to start.
      kivHTTPSetOption(*sessions.back(), KIV_HTTP_OPTION_QUEUE_AT_TAIL, at_tail ? 1 : 0);
      kivHTTPSetOption(*sessions.back(), KIV_HTTP_OPTION_NO_POOL, 1);
      ASSERT_EQ(kivHTTPSendRequest(*sessions.back()), 0u);
    };
    // Three sessions fill the running list, so the six after them wait in the queue.
    for (int i = 0; i < 3; ++i) send("/hold");
    ASSERT_TRUE(server.WaitForRequests(3));
    for (int i = 0; i < 6; ++i) send("/r?n=" + std::to_string(i));
    // Gives a session that ignored the limit time to reach the server before the requests are
    // counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.Requests().size(), 3u);
    holding.Open();
    ASSERT_TRUE(server.WaitForRequests(6));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<std::string> first;
    for (const ReceivedRequest& request : server.Requests()) {
      if (request.Target() != "/hold") first.push_back(request.Target());
    }
    numbered.Open();
    for (auto& session : sessions) EXPECT_EQ(session->outcome.Wait(), 0u);
    // The three start close together and may reach the server in a different order, so they are
    // compared as a sorted list.
    std::sort(first.begin(), first.end());
    const std::vector<std::string> expected = at_tail ? std::vector<std::string>({"/r?n=0", "/r?n=1", "/r?n=2"})
                                                      : std::vector<std::string>({"/r?n=3", "/r?n=4", "/r?n=5"});
    EXPECT_EQ(first, expected);
  }
  kivHTTPSetConfig(KIV_HTTP_CONFIG_MAX_RUNNING, 0);
}

TEST_F(HttpClientTest, LetsHighPriorityAndUploadsPastAFullList) {
  RestartWithLimit(3);
  HttpServer server;
  Gate gate;
  server.On("/hold", gate.Then(Respond(200)));
  std::vector<std::unique_ptr<Session>> sessions;
  const auto send = [&](int32_t method, int32_t priority) {
    sessions.push_back(std::make_unique<Session>(method, server.Url("/hold")));
    kivHTTPSetOption(*sessions.back(), KIV_HTTP_OPTION_PRIORITY, priority);
    kivHTTPSetOption(*sessions.back(), KIV_HTTP_OPTION_NO_POOL, 1);
    // A POST with a body is what counts as an upload here; at normal priority it still starts
    // although the list is full.
    if (method == KIV_HTTP_METHOD_POST) kivHTTPSetOption(*sessions.back(), KIV_HTTP_OPTION_BODY, "x", 1);
    ASSERT_EQ(kivHTTPSendRequest(*sessions.back()), 0u);
  };
  for (int i = 0; i < 3; ++i) send(KIV_HTTP_METHOD_GET, KIV_HTTP_PRIORITY_NORMAL);
  ASSERT_TRUE(server.WaitForRequests(3));
  // Sent ahead of the other two, and yet the one that is left waiting.
  send(KIV_HTTP_METHOD_GET, KIV_HTTP_PRIORITY_LOW);
  send(KIV_HTTP_METHOD_GET, KIV_HTTP_PRIORITY_HIGH);
  send(KIV_HTTP_METHOD_POST, KIV_HTTP_PRIORITY_NORMAL);
  // The high one and the upload start; the low one waits for room.
  ASSERT_TRUE(server.WaitForRequests(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(server.Requests().size(), 5u);
  const auto started = server.Requests();
  EXPECT_EQ(std::count_if(started.begin(), started.end(),
                          [](const ReceivedRequest& request) { return request.Method() == "POST"; }),
            1);
  gate.Open();
  for (auto& session : sessions) EXPECT_EQ(session->outcome.Wait(), 0u);
  // With the gate open there is room for the low one too, which makes six requests.
  EXPECT_EQ(server.Requests().size(), 6u);
  kivHTTPSetConfig(KIV_HTTP_CONFIG_MAX_RUNNING, 0);
}

TEST_F(HttpClientTest, StressCancelsClosesAndShutsDownFromManyThreads) {
  HttpServer server;
  server.On("/fast", Respond(200, "fast"));
  server.On("/slow", Reply{Respond(200, Bytes(300)).bytes, Reply::Then::kKeepAlive, true});
  server.On("/silent", Silence());
  // A fixed seed repeats the choice of paths, pauses and cancels from run to run, though not the
  // way in which the threads take turns.
  std::mt19937 random(12345);
  for (int round = 0; round < 4; ++round) {
    constexpr int kThreads = 4, kEach = 12;
    // One outcome for each of the 48 sessions of a round. They are made before the threads start
    // and kept until after the shutdown, since a completion writes to its outcome through a bare
    // pointer and may come after the close.
    std::vector<std::unique_ptr<Outcome>> outcomes(kThreads * kEach);
    for (auto& outcome : outcomes) outcome = std::make_unique<Outcome>();
    std::vector<std::thread> threads;
    std::atomic<int> sent = 0;
    for (int t = 0; t < kThreads; ++t) {
      // The seed is drawn on the main thread as the thread is made, so that the threads do not
      // share a generator.
      threads.emplace_back([&, t, seed = random()] {
        std::mt19937 mine(seed);
        const char* paths[] = {"/fast", "/slow", "/silent"};
        for (int i = 0; i < kEach; ++i) {
          Outcome* outcome = outcomes[t * kEach + i].get();
          KivHttpSession* session =
              kivHTTPOpen(KIV_HTTP_METHOD_GET, server.Url(paths[mine() % 3]).c_str(), nullptr, outcome, OnComplete);
          // A send that comes after the shutdown is refused, and a refused session must not
          // complete, so the accepted ones alone are counted.
          if (kivHTTPSendRequest(session) == 0) ++sent;
          std::this_thread::sleep_for(std::chrono::microseconds(mine() % 3000));
          if (mine() % 2) kivHTTPCancelRequest(session);
          std::this_thread::sleep_for(std::chrono::microseconds(mine() % 3000));
          kivHTTPClose(session);
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
    // Falls among the sends, cancels and closes of the other threads, after a pause of at most 19
    // ms. The client is started again once they have been joined, so none of their sends reaches
    // the new run.
    kivHTTPShutdown();
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(kivHTTPStartup(), 0u);
    // Every session that was accepted has completed exactly once, and none more often.
    int completed = 0;
    for (auto& outcome : outcomes) {
      std::lock_guard lock(outcome->mutex);
      EXPECT_LE(outcome->completions, 1);
      completed += outcome->completions;
    }
    // With no outcome above one completion, equal sums mean that no accepted session was lost and
    // no refused one reported.
    EXPECT_EQ(completed, sent.load());
  }
}

#if INTPTR_MAX == INT32_MAX
// A 32-bit process has no room for a copy of a 2 GiB body: the option is refused as out of memory, the caller goes on,
// and the session is as it was. A 64-bit one would make the copy, so only the 32-bit build asks.
TEST_F(HttpClientTest, RefusesAnOptionThatMemoryCannotHold) {
  HttpServer server;
  server.On("/r", Respond(200, "ok"));
  Session session(KIV_HTTP_METHOD_POST, server.Url("/r"));
  ASSERT_EQ(kivHTTPSetOption(session, KIV_HTTP_OPTION_BODY, "kept", 4), 0u);
  // The length claims far more than the text behind the pointer holds. The test relies on the room
  // being refused before a byte is copied.
  EXPECT_EQ(kivHTTPSetOption(session, KIV_HTTP_OPTION_BODY, "x", INT32_MAX), KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY);
  EXPECT_EQ(kivHTTPSetOption(session, KIV_HTTP_OPTION_FORM_DATA, "part", "x", INT32_MAX, "x.bin"),
            KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY);
  ASSERT_EQ(session.Run(), 0u);
  // The body set first is still sent, so the refused options have neither cleared nor replaced it.
  EXPECT_EQ(server.Requests().at(0).body, "kept");
}
#endif

TEST_F(HttpClientTest, ChecksItsArguments) {
  // A completion callback is required to open a session. Without one the call gives null, and
  // there is nothing to close.
  EXPECT_EQ(kivHTTPOpen(KIV_HTTP_METHOD_GET, "http://x/", nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(kivHTTPSetOption(nullptr, KIV_HTTP_OPTION_ACCEPT, "x"), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  EXPECT_EQ(kivHTTPSendRequest(nullptr), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  EXPECT_EQ(kivHTTPCancelRequest(nullptr), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  EXPECT_EQ(kivHTTPClose(nullptr), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  EXPECT_EQ(kivHTTPQueryInfo(nullptr, 1, nullptr), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  EXPECT_EQ(kivHTTPSetConfig(3, 1), -1);
  // The options are checked in the call that sets them, so this session is opened for the checks
  // and is not sent.
  Session session(KIV_HTTP_METHOD_GET, "http://127.0.0.1/");
  EXPECT_EQ(kivHTTPSetOption(session, 905, nullptr), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  EXPECT_EQ(kivHTTPSetOption(session, 999, 0), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  EXPECT_EQ(kivHTTPSetOption(session, KIV_HTTP_OPTION_COOKIE, ""), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  EXPECT_EQ(kivHTTPSetOption(session, KIV_HTTP_OPTION_BODY, "x", -1), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  EXPECT_EQ(kivHTTPSetOption(session, KIV_HTTP_OPTION_HEADER, "", "%s", "x"), KIV_HTTP_ERROR_CODE_INVALID_ARG);
  // A priority beyond the named ones is accepted, but it leaves a line in the log.
  EXPECT_EQ(kivHTTPSetOption(session, KIV_HTTP_OPTION_PRIORITY, 500), 0u);
  EXPECT_THAT(Log(), Contains(HasSubstr("assert fail")));
  char buffer[8];
  int32_t size = sizeof buffer;
  EXPECT_EQ(kivHTTPGetDownloadDirectory(buffer, &size), 0u);
  // With no folder set the path is an empty text, and its terminator alone makes the size 1.
  EXPECT_EQ(size, 1);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(kivHTTPGetDownloadDirectory(nullptr, &size), KIV_HTTP_ERROR_CODE_FAIL_OTHER);
}

TEST_F(HttpClientTest, MasksSecretsInItsLog) {
  HttpServer server;
  server.On("/r", Respond(200));
  std::string url = server.Url("/r");
  // Puts a user and a password between the slashes and the host, so the address still leads to the
  // server.
  url.insert(url.find("//") + 2, "me:topsecret@");
  Session session(KIV_HTTP_METHOD_GET, url);
  kivHTTPSetOption(session, KIV_HTTP_OPTION_COOKIE, "token=hidden1");
  kivHTTPSetOption(session, KIV_HTTP_OPTION_HEADER, "Authorization", "Bearer %s", "hidden2");
  ASSERT_EQ(session.Run(), 0u);
  // The server gets the header in full; the masking concerns the log and not the request.
  EXPECT_EQ(server.Requests().at(0).Header("Authorization"), "Bearer hidden2");
  const auto lines = Log();
  // Makes sure that the request's header was logged at all, as a log without it would pass the
  // checks below for the wrong reason.
  EXPECT_THAT(lines, Contains(HasSubstr("req header")));
  for (const std::string& line : lines) {
    EXPECT_THAT(line, Not(HasSubstr("topsecret")));
    EXPECT_THAT(line, Not(HasSubstr("hidden")));
  }
}

TEST_F(HttpClientTest, MakesPlainSocketsOnlyWhenTold) {
  HttpServer server;
  // The server closes after its answer, so each session makes a socket of its own. The setting
  // acts as a socket is made, and a pooled connection would pass it by.
  server.On("/r", Raw("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx", Reply::Then::kClose));
  const auto plain_lines = [] {
    // Takes no lock itself, as a std::mutex must not be locked twice by one thread. The caller has
    // to hold log_mutex, and the call below does.
    return std::count_if(log_lines.begin(), log_lines.end(),
                         [](const std::string& line) { return line.find("use_third_lsp") != std::string::npos; });
  };
  // Returns to false at the end, to show that the setting can be taken back and leaves nothing
  // behind.
  for (const bool plain : {false, true, false}) {
    ASSERT_EQ(kivHTTPSetUseThirdLSP(plain), 0u);
    {
      std::lock_guard lock(log_mutex);
      log_lines.clear();
    }
    Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
    ASSERT_EQ(session.Run(), 0u) << plain;
    EXPECT_EQ(session.Body(), "x");
    std::lock_guard lock(log_mutex);
    EXPECT_EQ(plain_lines(), plain ? 1 : 0);
    if (plain) {
      EXPECT_THAT(log_lines, Contains(HasSubstr("uv_client_tcp_init, use_third_lsp, sock=0x")));
    }
    EXPECT_THAT(log_lines, Not(Contains(HasSubstr("_create_socket fail"))));
  }
  EXPECT_EQ(server.ConnectionCount(), 3);
}

// --- Start-up, pooling through proxies, priorities -------------------------------------------------------------------

bool WaitForLog(const std::string& text) {
  // Looks at the log at intervals of 10 ms for about a minute before it gives up. The lock is let
  // go during the sleep, as the client's threads need it to add the line that is waited for.
  for (int i = 0; i < 6000; ++i) {
    {
      std::lock_guard lock(log_mutex);
      for (const std::string& line : log_lines)
        if (line.find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// kivHTTPSetUseThirdLSP serves as a probe: it returns 0 while the client runs and NOT_INITIALIZED
// when it does not, and setting it to false changes nothing. The fixture has started the client
// once, so the count begins at 1 and the first shutdown takes it to 0.
TEST_F(HttpClientTest, CountsStartUpsWithoutGoingBelowZero) {
  EXPECT_EQ(kivHTTPShutdown(), 0u);
  // One more than were started: logged, and the count stays at 0.
  EXPECT_EQ(kivHTTPShutdown(), 0u);
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), KIV_HTTP_ERROR_CODE_NOT_INITIALIZED);
  ASSERT_EQ(kivHTTPStartup(), 0u);
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), 0u);
  // So this one stops the client again.
  EXPECT_EQ(kivHTTPShutdown(), 0u);
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), KIV_HTTP_ERROR_CODE_NOT_INITIALIZED);
  // A second start-up only counts; its shutdown stops nothing.
  ASSERT_EQ(kivHTTPStartup(), 0u);
  ASSERT_EQ(kivHTTPStartup(), 0u);
  EXPECT_EQ(kivHTTPShutdown(), 0u);
  // Two starts less one shutdown leave a count of 1, and the client still runs. The fixture's own
  // shutdown takes it to 0.
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), 0u);
}

// The count of starts goes from 1 to 0, to 1 with the start that fails, to 2 with the one that
// works, back to 1 and 0 with the two shutdowns, and to 1 again for the fixture. Callers can thus
// pair each start with a shutdown whether or not the start worked.
TEST_F(HttpClientTest, DoesNotTakeAFailedStartUpForARunningClient) {
  EXPECT_EQ(kivHTTPShutdown(), 0u);
  Http::TestHooks::FailNextLoopStart();
  EXPECT_EQ(kivHTTPStartup(), KIV_HTTP_ERROR_CODE_FAIL_RUN_EVENT_LOOP);
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), KIV_HTTP_ERROR_CODE_NOT_INITIALIZED);
  Session refused(KIV_HTTP_METHOD_GET, "http://127.0.0.1:1/");
  // Opening the session works without a running client, but sending it is refused at once and no
  // completion follows.
  EXPECT_EQ(kivHTTPSendRequest(refused), KIV_HTTP_ERROR_CODE_FAIL_START_ASYNC);
  EXPECT_THAT(Log(), Contains("kivhttp: run_event_loop, _run_loop failed."));
  // The count stays raised, but the next start-up starts the thread rather than only counting.
  ASSERT_EQ(kivHTTPStartup(), 0u);
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), 0u);
  HttpServer server;
  server.On("/r", Respond(200, "running"));
  Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
  ASSERT_EQ(session.Run(), 0u);
  EXPECT_EQ(session.Body(), "running");
  // Two shutdowns match the two start-ups; the first leaves the client running.
  EXPECT_EQ(kivHTTPShutdown(), 0u);
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), 0u);
  EXPECT_EQ(kivHTTPShutdown(), 0u);
  EXPECT_EQ(kivHTTPSetUseThirdLSP(false), KIV_HTTP_ERROR_CODE_NOT_INITIALIZED);
  // Started once more, so that the fixture's shutdown has a running client to stop.
  ASSERT_EQ(kivHTTPStartup(), 0u);
}

TEST_F(HttpClientTest, CompletesASessionWithoutACompletionCallback) {
  HttpServer server;
  server.On("/r", Respond(200, "x"));
  EXPECT_EQ(kivHTTPOpen(KIV_HTTP_METHOD_GET, server.Url("/r").c_str(), nullptr, nullptr, nullptr), nullptr);
  // The callback can still be cleared afterwards; the session then ends without calling it.
  KivHttpSession* session = kivHTTPOpen(KIV_HTTP_METHOD_GET, server.Url("/r").c_str(), nullptr, nullptr, OnComplete);
  // The cast gives the null pointer the type that is read from the variable argument list.
  ASSERT_EQ(kivHTTPSetOption(session, KIV_HTTP_OPTION_ON_COMPLETE, static_cast<KivHttpCompleteCallback>(nullptr)), 0u);
  ASSERT_EQ(kivHTTPSendRequest(session), 0u);
  // With no callback to wait for, the line that is logged at the end of a session is the sign that
  // it is over and can be closed.
  EXPECT_TRUE(WaitForLog("download result, id="));
  EXPECT_EQ(kivHTTPClose(session), 0u);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpClientTest, PoolsConnectionsByTheirProxy) {
  HttpServer server;
  server.On("/r", Respond(200, "direct"));
  std::atomic<int> tunnelled = 0;
  // Answers the CONNECT and then the requests in the tunnel by itself, without going on to the
  // server. Its body differs from the server's, so the body tells which way a request went.
  TcpServer proxy([&](Peer& peer) {
    if (peer.ReadThrough("\r\n\r\n").empty()) return;
    peer.Send("HTTP/1.1 200 Connection established\r\n\r\n");
    while (!peer.ReadThrough("\r\n\r\n").empty()) {
      ++tunnelled;
      peer.Send("HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 7\r\n\r\nproxied");
    }
  });
  const std::string host = "127.0.0.1";
  const KivHttpProxyInfo info{KIV_HTTP_PROXY_HTTP, host.c_str(), proxy.Port(), nullptr, nullptr, nullptr};
  const struct {
    const KivHttpProxyInfo* proxy;
    const char* body;
  } steps[] = {{nullptr, "direct"}, {&info, "proxied"}, {nullptr, "direct"}, {&info, "proxied"}};
  // The steps alternate, so that from the third on the pool holds a connection of each kind for
  // the same address. Taking the wrong one would show in the body.
  for (const auto& step : steps) {
    Session session(KIV_HTTP_METHOD_GET, server.Url("/r"), step.proxy);
    ASSERT_EQ(session.Run(), 0u);
    EXPECT_EQ(session.Body(), step.body);
  }
  // Each way keeps its own connection.
  EXPECT_EQ(server.ConnectionCount(), 1);
  EXPECT_EQ(proxy.ConnectionCount(), 1);
  // Two requests went through the one tunnel, the second of them without another CONNECT.
  EXPECT_EQ(tunnelled, 2);
}

// When a read completes, the next one of a low-priority session starts 30 ms later. Each read takes at most 32768
// bytes, so a body of n such pieces takes at least n - 1 pauses; only that lower bound is checked.
TEST_F(HttpClientTest, PausesBeforeEachReadOfALowPrioritySession) {
  static std::mutex mutex;
  static uint64_t received;
  static std::chrono::steady_clock::time_point last;
  received = 0;
  // 32 pieces make 1 MiB and at least 31 pauses. At 30 ms that is 930 ms. The check asks for 25 ms
  // each, 775 ms in all, which leaves room for timers that are not exact.
  constexpr size_t kPieces = 32;
  HttpServer server;
  server.On("/r", Respond(200, Bytes(kPieces * 32768)));
  const auto on_data = +[](KivHttpSession*, void*, uint64_t, const char*, int32_t length) {
    std::lock_guard lock(mutex);
    received += static_cast<uint64_t>(length);
    // The measure ends with the last piece of data and not with the completion, so that the work
    // of ending the session does not add to it.
    last = std::chrono::steady_clock::now();
  };
  Session low(KIV_HTTP_METHOD_GET, server.Url("/r"));
  kivHTTPSetOption(low, KIV_HTTP_OPTION_PRIORITY, KIV_HTTP_PRIORITY_LOW);
  kivHTTPSetOption(low, KIV_HTTP_OPTION_ON_DATA, on_data);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(low.Run(), 0u);
  std::lock_guard lock(mutex);
  EXPECT_EQ(received, kPieces * 32768);
  EXPECT_GE(last - start, std::chrono::milliseconds(25 * (kPieces - 1)));
}

// With the running list full, a running download of a large body is lowered to priority 100 within a second, and then
// pauses before each read, while the others keep 1000.
TEST_F(HttpClientTest, LowersALargeDownloadWhenTheListIsFull) {
  RestartWithLimit(3);
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  HttpServer holding;
  // Keeps two sessions in the running list for as long as the test needs them there. Together with
  // the large download they are the three that fill it.
  holding.On("/hold", [&](const ReceivedRequest&) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return released; });
    return Respond(200, "held");
  });
  static std::mutex seen_mutex;
  static uint64_t received;
  static std::optional<std::chrono::steady_clock::time_point> enough;
  received = 0;
  enough.reset();
  static std::chrono::steady_clock::time_point resumed;
  // 10 * 32768 + 1 bytes cannot come in ten reads of at most 32768, so an eleventh is needed, and
  // ten pauses lie between the eleven.
  constexpr uint64_t kFirst = 65536, kAfter = 10 * 32768 + 1;
  TcpServer large([&](Peer& peer) {
    if (peer.ReadThrough("\r\n\r\n").empty()) return;
    peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 5000000\r\n\r\n" + Bytes(kFirst));
    // Long enough for two ticks of the task manager, whenever they come.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    {
      std::lock_guard lock(seen_mutex);
      // Taken just before the second part is sent, so that the measure leaves out the time in
      // which the download still had its first priority.
      resumed = std::chrono::steady_clock::now();
    }
    peer.Send(Bytes(1 << 20));
    peer.WaitForClose();
  });
  Session first(KIV_HTTP_METHOD_GET, holding.Url("/hold"));
  Session second(KIV_HTTP_METHOD_GET, holding.Url("/hold"));
  Session big(KIV_HTTP_METHOD_GET, large.Url("/big"));
  kivHTTPSetOption(
      big, KIV_HTTP_OPTION_ON_DATA, +[](KivHttpSession*, void*, uint64_t, const char*, int32_t length) {
        std::lock_guard lock(seen_mutex);
        received += static_cast<uint64_t>(length);
        // Notes once the moment at which 65536 + 327681 = 393217 bytes have come in. Later pieces
        // do not move it.
        if (received >= kFirst + kAfter && !enough) enough = std::chrono::steady_clock::now();
      });
  for (KivHttpSession* session : {first.get(), second.get(), big.get()}) ASSERT_EQ(kivHTTPSendRequest(session), 0u);
  // Gives up after about 30 seconds without ending the test here. The sessions are ended first and
  // the assertion further down then reports the failure, so that no handler is left waiting.
  for (int i = 0; i < 6000; ++i) {
    {
      std::lock_guard lock(seen_mutex);
      if (enough) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The answer announces 5000000 bytes and sends 1114112 of them, so this download would not come
  // to an end by itself.
  EXPECT_EQ(kivHTTPCancelRequest(big), 0u);
  EXPECT_EQ(big.outcome.Wait(), KIV_HTTP_ERROR_CODE_CANCEL);
  {
    std::lock_guard lock(mutex);
    // Set under the lock and before the notification, as the held handlers test it when they wake
    // up.
    released = true;
  }
  changed.notify_all();
  EXPECT_EQ(first.outcome.Wait(), 0u);
  EXPECT_EQ(second.outcome.Wait(), 0u);
  std::lock_guard lock(seen_mutex);
  ASSERT_TRUE(enough.has_value());
  // At least eleven reads after the pause, so at least ten pauses of 30 ms.
  EXPECT_GE(*enough - resumed, std::chrono::milliseconds(250));
}

}  // namespace
}  // namespace Kiv::Testing
