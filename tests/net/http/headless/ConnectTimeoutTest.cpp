#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "net/http/ClientFixture.h"

namespace Kiv::Testing {
namespace {

// A loopback listener that never accepts, with its queue filled, so that a further connect neither succeeds nor
// fails: its SYN goes unanswered.
class FullListener {
 public:
  FullListener() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 0);
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    for (int i = 0; i < 4; ++i) {
      const int filler = socket(AF_INET, SOCK_STREAM, 0);
      fcntl(filler, F_SETFL, O_NONBLOCK);
      connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
      fillers_.push_back(filler);
    }
  }
  ~FullListener() {
    for (const int filler : fillers_) close(filler);
    close(listener_);
  }
  uint16_t Port() const { return port_; }

 private:
  int listener_;
  uint16_t port_;
  std::vector<int> fillers_;
};

// A connect that hangs is ended by the connect time-out, which gives the connect at least a second after name
// resolution. Where "localhost" also has an IPv6 address, that attempt is refused at once and must not end the wait.
TEST_F(HttpClientTest, EndsAHangingConnectWithItsTimeOut) {
  FullListener listener;
  Session session(KIV_HTTP_METHOD_GET, "http://localhost:" + std::to_string(listener.Port()) + "/");
  kivHTTPSetOption(session, KIV_HTTP_OPTION_CONNECT_TIMEOUT, 300);
  EXPECT_EQ(session.Run(), KIV_HTTP_ERROR_CODE_FAIL_CONNECT);
  const auto lines = Log();
  EXPECT_THAT(lines, Contains(HasSubstr(", timeout=1000 ms, host=localhost, ipv4=1, ipv6=")));
  EXPECT_THAT(lines, Contains(HasSubstr("_on_connect_timeout, ctx=")));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("ipv4 connect fail"))));
}

}  // namespace
}  // namespace Kiv::Testing
