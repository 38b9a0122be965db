#include <algorithm>

#include "net/http/ClientFixture.h"

namespace Kiv::Testing {
namespace {

// Here the catalog of providers cannot be read, as on a system whose catalog fails: the lookup fails once for each
// family, the failure is remembered, and the sockets are made without a provider record.
TEST_F(HttpClientTest, RemembersThatTheBaseProviderIsMissing) {
  HttpServer server;
  server.On("/r", {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx", Reply::Then::kClose});
  for (int i = 0; i < 2; ++i) {
    Session session(KIV_HTTP_METHOD_GET, server.Url("/r"));
    ASSERT_EQ(session.Run(), 0u);
  }
  EXPECT_EQ(server.ConnectionCount(), 2);
  const auto lines = Log();
  const auto count = [&](const std::string& text) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_EQ(count("CreateNonLSPSocket, _GetBaseProviderInfo fail, af=2, type=1, protocol=6, Protocol List:\n\n"), 1);
  EXPECT_EQ(count("LogWSAProtocols, WSAEnumProtocolsA fail, ret=-1, err=10050"), 1);
  EXPECT_EQ(count("WSASocket fail"), 0);

  // A new start-up looks again.
  kivHTTPShutdown();
  ASSERT_EQ(kivHTTPStartup(), 0u);
  Session again(KIV_HTTP_METHOD_GET, server.Url("/r"));
  ASSERT_EQ(again.Run(), 0u);
  const auto after = Log();
  EXPECT_EQ(std::count_if(
                after.begin(), after.end(),
                [](const std::string& line) { return line.find("_GetBaseProviderInfo fail") != std::string::npos; }),
            2);
}

}  // namespace
}  // namespace Kiv::Testing
