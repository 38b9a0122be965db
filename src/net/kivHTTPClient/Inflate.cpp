#include <atomic>
#include <cstring>
#include <new>

#include "net/kivHTTPClient/Client.h"
#include "net/kivHTTPClient/TestHooks.h"

// Decoding a gzip or deflate body, as it comes.
namespace {

std::atomic<int> failing_allocation = -1;

}  // namespace

void Kiv::Http::TestHooks::FailNextAllocation(Allocation allocation) {
  failing_allocation = static_cast<int>(allocation);
}

namespace Kiv::Http {

void Allocating(TestHooks::Allocation allocation) {
  int expected = static_cast<int>(allocation);
  if (failing_allocation.load(std::memory_order_relaxed) == expected &&
      failing_allocation.compare_exchange_strong(expected, -1))
    throw std::bad_alloc();
}

void Inflater::Release() {
  if (started) inflateEnd(&stream);
  started = false;
}

bool Inflater::Inflate(uint32_t encoding, const char* data, size_t length,
                       const std::function<bool(const char* block, size_t size)>& take) {
  if (ended) return true;
  if (!started) {
    stream = {};
    if (inflateInit2(&stream, encoding == 1 ? 47 : 15) != Z_OK) return false;
    started = true;
    first_call = true;
  }
  // Made once for the body: a chunked one may come in many small pieces.
  if (!block) {
    Allocating(TestHooks::Allocation::kInflateBlock);
    block.reset(new char[kBlock]);
  }
  // The stream is first inflated with two bytes at least, which tell a zlib or gzip header from raw deflate, however
  // the body is cut into chunks.
  if (first_call && head_length + length < sizeof head) {
    std::memcpy(head + head_length, data, length);
    head_length += length;
    return true;
  }
  if (head_length > 0) {
    const size_t more = sizeof head - head_length;
    std::memcpy(head + head_length, data, more);
    head_length = 0;
    if (!Run(head, sizeof head, take)) return false;
    data += more;
    length -= more;
    if (ended || length == 0) return true;
  }
  return Run(data, length, take);
}

bool Inflater::Run(const char* data, size_t length, const std::function<bool(const char* block, size_t size)>& take) {
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  stream.avail_in = static_cast<uInt>(length);
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(block.get());
    stream.avail_out = static_cast<uInt>(kBlock);
    int result = inflate(&stream, Z_SYNC_FLUSH);
    if (result == Z_DATA_ERROR && first_call) {
      // Some servers send "deflate" without the zlib header.
      inflateEnd(&stream);
      stream = {};
      if (inflateInit2(&stream, -15) != Z_OK) {
        started = false;
        return false;
      }
      first_call = false;
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
      stream.avail_in = static_cast<uInt>(length);
      continue;
    }
    first_call = false;
    const size_t produced = kBlock - stream.avail_out;
    if (produced && !take(block.get(), produced)) return false;
    if (result == Z_STREAM_END) {
      ended = true;
      Release();
      return true;
    }
    if (result == Z_BUF_ERROR && stream.avail_in == 0) return true;
    if (result != Z_OK) {
      Release();
      return false;
    }
    // All output is drained: inflate is called again while it may hold more.
    if (stream.avail_in == 0 && stream.avail_out != 0) return true;
  }
}

}  // namespace Kiv::Http
