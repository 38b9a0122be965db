#include "net/http/ClientFixture.h"

namespace Kiv::Testing {
namespace {

// The system's catalog holds its own TCP/IP provider, and sockets are made on it.
TEST_F(HttpClientTest, MakesSocketsOnTheBaseProvider) {
  HttpServer server;
  server.On("/r", Respond(200, "x"));
  Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
  ASSERT_EQ(session.Run(), 0u);
  for (const std::string& line : Log()) {
    EXPECT_THAT(line, Not(HasSubstr("_GetBaseProviderInfo fail")));
    EXPECT_THAT(line, Not(HasSubstr("CreateNonLSPSocket")));
  }
}

}  // namespace
}  // namespace Kiv::Testing
