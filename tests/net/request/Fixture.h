#pragma once

#include <kiv/http.h>

#include "foundation/ThreadSyncHelper.h"
#include "net/storage/Databases.h"
#include "support/HttpServer.h"
#include "support/MessageLoop.h"

namespace Kiv::Testing {

/// The HTTP client running, with the cache folder as its download folder and the built-in database attached, and a
/// server on loopback.
class RequestTest : public DatabaseTest {
 protected:
  RequestTest() {
    ThreadSyncHelper::Init();
    EXPECT_EQ(kivHTTPStartup(), 0u);
    kivHTTPSetDownloadDirectory(cache_dir_.Path().c_str());
  }
  ~RequestTest() override {
    // Whatever the test left posted runs before the client goes.
    RunPending();
    kivHTTPShutdown();
  }

  /// Whether the server has seen `count` requests and the loop has handled what they caused.
  bool Served(size_t count) { return server_.WaitForRequests(count); }

  HttpServer server_;
};

}  // namespace Kiv::Testing
