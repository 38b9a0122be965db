#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/request/HttpClient.h"

namespace Kiv {

class IHttpClientStub;

/// Hears how a stub's request ended, on the UI thread and never inside the start.
class IHttpClientCallback {
 public:
  virtual ~IHttpClientCallback() = default;
  virtual void OnComplete(IHttpClientStub* stub, uint32_t result) = 0;
};

/// One way of answering a request: over the network, or from a cached file. UI thread only.
///
/// A start answers 0 when the request is under way; its callback is then called once, unless the stub is closed
/// first. Without a callback nobody is told.
class IHttpClientStub {
 public:
  virtual ~IHttpClientStub() = default;

  /// Forgets the callback and ends the request.
  virtual void Close() = 0;
  virtual void SetCookie(const char* text) = 0;
  virtual void SetTimeout(uint32_t milliseconds) = 0;
  virtual void AddHeader(const char* name, const char* value) = 0;
  virtual uint32_t GetStatusCode() const = 0;
  virtual bool GetHeader(const char* name, std::string& value, bool trim) const = 0;
  virtual bool GetLocalPath(std::string& path) const = 0;
  virtual bool GetBody(const char*& data, int32_t& length) const = 0;
  virtual std::string GetUrl() const = 0;
  virtual int64_t GetMaxAge() const = 0;
  virtual int64_t GetLastModified() const = 0;
  virtual uint32_t StartGet(const char* url, uint64_t if_modified_since, IHttpClientCallback* callback) = 0;
  virtual uint32_t StartGetToFile(const char* url, uint64_t if_modified_since, const char* path,
                                  IHttpClientCallback* callback) = 0;
  virtual uint32_t StartPost(const char* url, const void* body, int32_t length, IHttpClientCallback* callback) = 0;
  virtual uint32_t StartPostToFile(const char* url, const void* body, int32_t length, const char* path,
                                   IHttpClientCallback* callback) = 0;
  virtual void SetUserData(uint32_t value) = 0;
  virtual uint32_t GetUserData() const = 0;
  /// How the request ended, once it has: the result that a callback would have been given.
  virtual bool GetResult(uint32_t& result) const = 0;
};

/// Answers over the network, through an HttpClient.
class DefaultHttpClientStub final : public IHttpClientStub {
 public:
  DefaultHttpClientStub();
  ~DefaultHttpClientStub() override;

  void Close() override;
  void SetCookie(const char* text) override { client_.SetCookie(text); }
  void SetTimeout(uint32_t milliseconds) override { client_.SetTimeout(milliseconds); }
  void AddHeader(const char* name, const char* value) override { client_.AddHeader(name, value); }
  uint32_t GetStatusCode() const override { return client_.GetStatusCode(); }
  bool GetHeader(const char* name, std::string& value, bool trim) const override {
    return client_.GetHeader(name, value, trim);
  }
  bool GetLocalPath(std::string& path) const override { return client_.GetLocalPath(path); }
  bool GetBody(const char*& data, int32_t& length) const override { return client_.GetBody(data, length); }
  std::string GetUrl() const override { return client_.GetUrl(); }
  int64_t GetMaxAge() const override { return client_.ParseMaxAge(); }
  int64_t GetLastModified() const override { return client_.GetLastModified(); }
  uint32_t StartGet(const char* url, uint64_t if_modified_since, IHttpClientCallback* callback) override;
  uint32_t StartGetToFile(const char* url, uint64_t if_modified_since, const char* path,
                          IHttpClientCallback* callback) override;
  uint32_t StartPost(const char* url, const void* body, int32_t length, IHttpClientCallback* callback) override;
  uint32_t StartPostToFile(const char* url, const void* body, int32_t length, const char* path,
                           IHttpClientCallback* callback) override;
  void SetUserData(uint32_t value) override { client_.SetUserData(value); }
  uint32_t GetUserData() const override { return client_.GetUserData(); }
  bool GetResult(uint32_t& result) const override;

 private:
  void OnComplete(HttpClient* client, uint32_t result);

  HttpClient client_;
  RefPtr<CKivHttpClientSink<DefaultHttpClientStub>> sink_;
  IHttpClientCallback* callback_ = nullptr;
};

/// Answers a GET to a file with a file that the HTTP cache holds, as a 200 without headers.
class CacheHttpClientStub final : public IHttpClientStub {
 public:
  ~CacheHttpClientStub() override { Close(); }

  void Close() override;
  void SetCookie(const char*) override {}
  void SetTimeout(uint32_t) override {}
  void AddHeader(const char*, const char*) override {}
  uint32_t GetStatusCode() const override { return 200; }
  bool GetHeader(const char*, std::string& value, bool) const override {
    value.clear();
    return false;
  }
  bool GetLocalPath(std::string& path) const override {
    path = local_path_;
    return true;
  }
  bool GetBody(const char*&, int32_t&) const override { return false; }
  std::string GetUrl() const override { return url_; }
  int64_t GetMaxAge() const override { return 0; }
  int64_t GetLastModified() const override { return 0; }
  uint32_t StartGet(const char*, uint64_t, IHttpClientCallback*) override { return kHttpOtherFailure; }
  /// `path` is the cached file. Ignores `if_modified_since`.
  uint32_t StartGetToFile(const char* url, uint64_t if_modified_since, const char* path,
                          IHttpClientCallback* callback) override;
  uint32_t StartPost(const char*, const void*, int32_t, IHttpClientCallback*) override { return kHttpOtherFailure; }
  uint32_t StartPostToFile(const char*, const void*, int32_t, const char*, IHttpClientCallback*) override {
    return kHttpOtherFailure;
  }
  void SetUserData(uint32_t value) override { user_data_ = value; }
  uint32_t GetUserData() const override { return user_data_; }
  bool GetResult(uint32_t& result) const override;

 private:
  std::string url_;
  std::string local_path_;
  uint32_t user_data_ = 0;
  IHttpClientCallback* callback_ = nullptr;
  bool started_ = false;
  /// While a completion is posted; the completion holds it weakly, so that Close drops it.
  std::shared_ptr<CacheHttpClientStub*> self_;
};

/// Makes and ends the stubs of one kind. The task manager holds each stub through the factory of its kind, so that the
/// stub is ended the way it was made.
struct StubFactory {
  IHttpClientStub* (*create)();
  void (*destroy)(IHttpClientStub* stub);

  std::shared_ptr<IHttpClientStub> Make() const { return {create(), destroy}; }
};

/// Made on first use, and kept for the life of the process.
const StubFactory& CacheStubFactory();
const StubFactory& DefaultStubFactory();

}  // namespace Kiv
