#include "net/request/HttpClientStub.h"

#include "foundation/ThreadSyncHelper.h"

namespace Kiv {

DefaultHttpClientStub::DefaultHttpClientStub()
    : sink_(RefPtr<CKivHttpClientSink<DefaultHttpClientStub>>::Adopt(
          new CKivHttpClientSink<DefaultHttpClientStub>(this, {.on_complete = &DefaultHttpClientStub::OnComplete}))) {}

DefaultHttpClientStub::~DefaultHttpClientStub() {
  sink_->Unbind();
  client_.Cancel();
}

void DefaultHttpClientStub::Close() {
  callback_ = nullptr;
  client_.Cancel();
}

uint32_t DefaultHttpClientStub::StartGet(const char* url, uint64_t if_modified_since, IHttpClientCallback* callback) {
  callback_ = callback;
  return client_.Get(url, if_modified_since, sink_.get());
}

uint32_t DefaultHttpClientStub::StartGetToFile(const char* url, uint64_t if_modified_since, const char* path,
                                               IHttpClientCallback* callback) {
  callback_ = callback;
  return client_.GetToFile(url, if_modified_since, path, sink_.get());
}

uint32_t DefaultHttpClientStub::StartPost(const char* url, const void* body, int32_t length,
                                          IHttpClientCallback* callback) {
  callback_ = callback;
  return client_.Post(url, body, length, sink_.get());
}

uint32_t DefaultHttpClientStub::StartPostToFile(const char* url, const void* body, int32_t length, const char* path,
                                                IHttpClientCallback* callback) {
  callback_ = callback;
  return client_.PostToFile(url, body, length, path, sink_.get());
}

bool DefaultHttpClientStub::GetResult(uint32_t& result) const {
  if (!client_.IsCompleted()) return false;
  result = client_.GetResult();
  return true;
}

void DefaultHttpClientStub::OnComplete(HttpClient*, uint32_t result) {
  if (callback_) callback_->OnComplete(this, result);
}

void CacheHttpClientStub::Close() {
  callback_ = nullptr;
  self_.reset();
}

uint32_t CacheHttpClientStub::StartGetToFile(const char* url, uint64_t, const char* path,
                                             IHttpClientCallback* callback) {
  url_ = url ? url : "";
  local_path_ = path ? path : "";
  callback_ = callback;
  started_ = true;
  if (!callback) return kHttpSuccess;
  self_ = std::make_shared<CacheHttpClientStub*>(this);
  const bool posted = PostToUiThread([cell = std::weak_ptr(self_)] {
    const std::shared_ptr<CacheHttpClientStub*> self = cell.lock();
    if (!self) return;
    CacheHttpClientStub* const stub = *self;
    if (IHttpClientCallback* const callback = std::exchange(stub->callback_, nullptr)) {
      stub->self_.reset();
      callback->OnComplete(stub, kHttpSuccess);
    }
  });
  if (posted) return kHttpSuccess;
  self_.reset();
  return KIV_HTTP_ERROR_CODE_FAIL_START_ASYNC;
}

bool CacheHttpClientStub::GetResult(uint32_t& result) const {
  if (!started_) return false;
  result = kHttpSuccess;
  return true;
}

namespace {

template <class Stub>
const StubFactory& FactoryOf() {
  static const StubFactory* const factory =
      new StubFactory{[]() -> IHttpClientStub* { return new Stub; }, [](IHttpClientStub* stub) { delete stub; }};
  return *factory;
}

}  // namespace

const StubFactory& CacheStubFactory() { return FactoryOf<CacheHttpClientStub>(); }

const StubFactory& DefaultStubFactory() { return FactoryOf<DefaultHttpClientStub>(); }

}  // namespace Kiv
