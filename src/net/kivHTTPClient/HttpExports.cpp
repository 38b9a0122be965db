/*
 * Implements the exported C functions of the HTTP client, which turn raw pointers and variadic
 * arguments into owned values on a KivHttpSession or on the shared options. Start-up calls are
 * counted, and the shutdown that brings the count to zero stops the event loop. A session is
 * opened, given its options, sent and later closed; once a send has claimed it, options are
 * refused. Send, cancel and close hand work to the loop as a task that looks the session up again
 * by id and does nothing when it is not found. Results are read back through the query call, which
 * consults the session on whether the answer may be read yet.
 */
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "foundation/Strings.h"
#include "net/kivHTTPClient/Client.h"

using namespace Kiv;
using namespace Kiv::Http;

namespace {

// Start-up and shutdown come from one thread, so this needs no lock.
int32_t startup_count = 0;

// Building a std::string from a null pointer is undefined, so null becomes an empty string here.
std::string Text(const char* text) { return text ? text : ""; }

// A null format and a failed formatting both give an empty string. The formatter reads copies of
// the list, so `arguments` does not move past the format's arguments; a caller must read nothing
// more from it afterwards.
std::string FormatText(const char* format, va_list arguments) {
  if (!format) return {};
  HttpBuf buffer;
  if (!http_buf_vprintf(&buffer, format, arguments)) return {};
  return std::string(buffer.View());
}

// Reads the option's arguments from `list` and stores them in the request or the session. The
// types named in va_arg are the contract with the caller: a bool arrives promoted to int, and a
// missing argument or one of another width is undefined behaviour. kivHTTPSetOption calls this
// with options_mutex held and the session still unsent.
KivHttpResult SetOption(KivHttpSession* session, int32_t option, va_list* list) {
  Request& r = session->request;
  switch (option) {
    case KIV_HTTP_OPTION_REDIRECT_BODY:
      r.redirect_body = va_arg(*list, int) != 0;
      break;
    case KIV_HTTP_OPTION_SPARE_VALUE:
      r.spare = va_arg(*list, uint32_t);
      break;
    case KIV_HTTP_OPTION_CONNECT_TIMEOUT:
      r.connect_timeout = va_arg(*list, int32_t);
      break;
    case KIV_HTTP_OPTION_TRANSFER_TIMEOUT:
      r.transfer_timeout = va_arg(*list, int32_t);
      break;
    case KIV_HTTP_OPTION_SESSION_TIMEOUT:
      r.session_timeout = va_arg(*list, int32_t);
      break;
    case KIV_HTTP_OPTION_TARGET_FILE:
      r.target_file = Text(va_arg(*list, const char*));
      // The flag follows the path, so a null or empty path turns saving off again.
      r.save_to_file = !r.target_file.empty();
      break;
    case KIV_HTTP_OPTION_SAVE_TO_FILE:
      // The path is dropped whatever the flag says. This option and the target file option
      // override each other, and the later call wins.
      r.target_file.clear();
      r.save_to_file = va_arg(*list, int) != 0;
      break;
    case KIV_HTTP_OPTION_RANGE:
      // Both ends must be passed as 64-bit values; a plain int literal would be read at the wrong
      // width.
      r.range_start = va_arg(*list, int64_t);
      r.range_end = va_arg(*list, int64_t);
      break;
    case KIV_HTTP_OPTION_IF_MODIFIED_SINCE:
      r.if_modified_since = va_arg(*list, int64_t);
      break;
    case KIV_HTTP_OPTION_IF_NONE_MATCH:
      r.if_none_match = Text(va_arg(*list, const char*));
      break;
    case KIV_HTTP_OPTION_COOKIE: {
      const char* cookie = va_arg(*list, const char*);
      // A null or empty cookie is refused and the one set before stays.
      if (!cookie || !*cookie) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
      r.cookie = cookie;
      break;
    }
    case KIV_HTTP_OPTION_ACCEPT: {
      const char* accept = va_arg(*list, const char*);
      // Null and empty differ: null stores nullopt, while an empty string is stored as a value
      // that is present.
      r.accept = accept ? std::optional<std::string>(accept) : std::nullopt;
      break;
    }
    case KIV_HTTP_OPTION_USER_AGENT:
      r.user_agent = Text(va_arg(*list, const char*));
      break;
    case KIV_HTTP_OPTION_CONNECTION: {
      const int32_t mode = va_arg(*list, int32_t);
      // Values other than 1 and 2 become 0 without an error, so 3 and -1 both store 0.
      r.connection_mode = mode == 1 || mode == 2 ? mode : 0;
      break;
    }
    case KIV_HTTP_OPTION_SKIP_COOKIE_STORE:
      r.skip_cookie_store = va_arg(*list, int) != 0;
      break;
    case KIV_HTTP_OPTION_IDENTITY_ENCODING:
      r.identity_encoding = va_arg(*list, int) != 0;
      break;
    case KIV_HTTP_OPTION_RESUME:
      r.resume = va_arg(*list, int) != 0;
      break;
    case KIV_HTTP_OPTION_MD5:
      r.md5 = va_arg(*list, int) != 0;
      break;
    case KIV_HTTP_OPTION_BODY_FOR_ANY_STATUS:
      r.body_for_any_status = va_arg(*list, int) != 0;
      break;
    case KIV_HTTP_OPTION_SPARE_TEXT:
      r.spare_text = Text(va_arg(*list, const char*));
      break;
    case KIV_HTTP_OPTION_HOST:
      r.host = Text(va_arg(*list, const char*));
      break;
    case KIV_HTTP_OPTION_CACHE_CONTROL:
      r.cache_control = Text(va_arg(*list, const char*));
      break;
    case KIV_HTTP_OPTION_HEADER: {
      const char* name = va_arg(*list, const char*);
      if (!name || !*name) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
      const char* format = va_arg(*list, const char*);
      // Headers are appended, not replaced, so setting one name twice keeps both entries in call
      // order.
      r.headers.emplace_back(name, FormatText(format, *list));
      break;
    }
    case KIV_HTTP_OPTION_FORM_FIELD: {
      const char* name = va_arg(*list, const char*);
      if (!name || !*name) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
      const char* format = va_arg(*list, const char*);
      r.form.push_back({.name = name, .value = FormatText(format, *list)});
      break;
    }
    case KIV_HTTP_OPTION_FORM_FILE: {
      // The three arguments are read before the name is checked. A null or empty file name falls
      // back on the last part of the path, so /pics/a.png is named a.png.
      const char* name = va_arg(*list, const char*);
      const char* path = va_arg(*list, const char*);
      const char* file_name = va_arg(*list, const char*);
      if (!name || !*name) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
      // Without a path the item names no content at all, which the send refuses; an empty path sends an empty file.
      r.form.push_back({.name = name,
                        .file_path = path ? std::optional<std::string>(path) : std::nullopt,
                        .file_name = file_name && *file_name ? file_name : get_base_name(Text(path))});
      break;
    }
    case KIV_HTTP_OPTION_BODY: {
      const char* data = va_arg(*list, const char*);
      const int32_t length = va_arg(*list, int32_t);
      // A negative length is an error, while null data or a length of 0 clears the body. The bytes
      // are copied by length, so they may hold NULs and the caller may free them after the call.
      if (length < 0) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
      r.body = data && length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
      break;
    }
    case KIV_HTTP_OPTION_UPLOAD_FILE:
      r.upload_file = Text(va_arg(*list, const char*));
      break;
    case KIV_HTTP_OPTION_FORM_DATA: {
      const char* name = va_arg(*list, const char*);
      const char* data = va_arg(*list, const char*);
      const int32_t length = va_arg(*list, int32_t);
      const char* file_name = va_arg(*list, const char*);
      if (!name || !*name) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
      // Here a negative length is not refused: it gives empty data, as a null pointer does. A null
      // file name stays empty, with no path to fall back on.
      r.form.push_back({.name = name,
                        .data = data && length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string(),
                        .file_name = Text(file_name)});
      break;
    }
    case KIV_HTTP_OPTION_PRIORITY: {
      const int32_t priority = va_arg(*list, int32_t);
      if (priority != KIV_HTTP_PRIORITY_LOW && priority != KIV_HTTP_PRIORITY_NORMAL &&
          priority != KIV_HTTP_PRIORITY_HIGH) {
        KIV_HTTP_ASSERT(false);
        // The unknown value is replaced by normal priority, and the option still answers OK.
        r.priority = KIV_HTTP_PRIORITY_NORMAL;
      } else {
        r.priority = priority;
      }
      break;
    }
    case KIV_HTTP_OPTION_NO_POOL:
      r.no_pool = va_arg(*list, int) != 0;
      break;
    case KIV_HTTP_OPTION_PROXY:
      // Replaces the proxy that kivHTTPOpen put into the request.
      r.proxy = CopyProxy(va_arg(*list, const KivHttpProxyInfo*));
      break;
    case KIV_HTTP_OPTION_QUEUE_AT_TAIL:
      r.queue_at_tail = va_arg(*list, int) != 0;
      break;
    case KIV_HTTP_OPTION_KEEP_ALIVE:
      // The three arguments come in a fixed order and are stored as given, without a range check.
      r.keep_alive_force = va_arg(*list, int) != 0;
      r.keep_alive_idle = va_arg(*list, int32_t);
      r.keep_alive_max = va_arg(*list, int32_t);
      break;
    case KIV_HTTP_OPTION_ON_CONNECTING:
      // The callbacks live in the session, not in the request. Null is stored as it is.
      session->on_connecting = va_arg(*list, KivHttpConnectingCallback);
      break;
    case KIV_HTTP_OPTION_ON_CONNECTED:
      session->on_connected = va_arg(*list, KivHttpConnectedCallback);
      break;
    case KIV_HTTP_OPTION_ON_DOWNLOAD_START:
      session->on_download_start = va_arg(*list, KivHttpDownloadStartCallback);
      break;
    case KIV_HTTP_OPTION_ON_REDIRECT:
      session->on_redirect = va_arg(*list, KivHttpRedirectCallback);
      break;
    case KIV_HTTP_OPTION_ON_DATA:
      session->on_data = va_arg(*list, KivHttpDataCallback);
      break;
    case KIV_HTTP_OPTION_ON_COMPLETE:
      session->on_complete = va_arg(*list, KivHttpCompleteCallback);
      break;
    case KIV_HTTP_OPTION_ON_UPLOAD_PROGRESS:
      session->on_upload_progress = va_arg(*list, KivHttpUploadProgressCallback);
      break;
    default:
      // The argument types of an unknown option are not known, so nothing is read from the list.
      return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  }
  return KIV_HTTP_ERROR_CODE_OK;
}

// Takes one output pointer from the list and writes `value` through it. A null pointer is skipped
// but still consumed, which keeps later reads in step: a caller can pass null for the body pointer
// and still get its length. T is named at each call so that the pointer type follows the public
// contract, not the type of the expression.
template <class T>
void Put(va_list* list, T value) {
  if (T* out = va_arg(*list, T*)) *out = value;
}

// Copies `text` with its NUL when it fits; answers the size needed either way.
void CopyOut(const std::string& text, char* buffer, int32_t* size) {
  // Emptied first, so that a caller whose buffer is too small finds an empty string and not old
  // content. A buffer that is not null must therefore have room for one byte.
  if (buffer) buffer[0] = 0;
  // The size counts the NUL: "gzip" needs 5, so a *size of 4 copies nothing and comes back as 5.
  const int32_t needed = static_cast<int32_t>(text.size()) + 1;
  if (buffer && *size >= needed) std::memcpy(buffer, text.c_str(), static_cast<size_t>(needed));
  *size = needed;
}

// Answers one id through the output pointers that follow it in the list. The range and URL ids
// succeed with zero or null while the answer is not readable, the header ids copy text into the
// caller's buffer, and the remaining ids fail until the answer is readable. The const char*
// results from the session's strings point into them, so they last no longer than those strings
// do.
KivHttpResult QueryInfo(KivHttpSession* session, int32_t id, va_list* list) {
  // Until the answer is final, another thread may be filling it, or freeing it for a redirect or a retry: to the
  // others it is not there yet.
  const Response* r = session->MayReadAnswer() ? session->response.get() : nullptr;
  switch (id) {
    case KIV_HTTP_INFO_RANGE_START:
      // This is the range set on the request. The one in the response has its own ids further
      // down.
      Put<int64_t>(list, r ? session->request.range_start : 0);
      return 0;
    case KIV_HTTP_INFO_RANGE_END:
      Put<int64_t>(list, r ? session->request.range_end : 0);
      return 0;
    case KIV_HTTP_INFO_URL:
      Put<const char*>(list, r ? session->request.url.c_str() : nullptr);
      return 0;
    case KIV_HTTP_INFO_EFFECTIVE_URL:
      Put<const char*>(list, r ? session->current_url.c_str() : nullptr);
      return 0;
    default:
      break;
  }
  // Tested before the answer is, so a number ruled out here is reported as invalid even while
  // there is no answer to read.
  if (id < 1 || id > 22 || id == 9) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  if (id == KIV_HTTP_INFO_ALL_HEADERS || id == KIV_HTTP_INFO_HEADER) {
    // The id for one header has a name ahead of the buffer and the size. Reading it for the other
    // id as well would shift the reads that follow.
    const char* name = id == KIV_HTTP_INFO_HEADER ? va_arg(*list, const char*) : nullptr;
    char* buffer = va_arg(*list, char*);
    int32_t* size = va_arg(*list, int32_t*);
    // Emptied ahead of the checks, so that the failures below leave an empty string too.
    if (buffer) buffer[0] = 0;
    if (!size || (id == KIV_HTTP_INFO_HEADER && (!name || !*name))) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
    // *size keeps its value here, whereas a header that is not found sets it to 0.
    if (!r) return KIV_HTTP_ERROR_CODE_QUERY_INFO_NOT_AVAILABLE;
    if (id == KIV_HTTP_INFO_ALL_HEADERS) {
      std::string all;
      // Each entry becomes "name : value" with a space on both sides of the colon, and a blank
      // line ends the list. With no headers the text is that blank line alone, which needs 3 bytes
      // with its NUL.
      for (const auto& [header, value] : r->headers) all += header + " : " + value + "\r\n";
      CopyOut(all + "\r\n", buffer, size);
      return 0;
    }
    for (const auto& [header, value] : r->headers) {
      // The first match wins, so later values of a repeated header have to be taken from the full
      // list.
      if (EqualsIgnoringCase(header, name)) {
        CopyOut(value, buffer, size);
        return 0;
      }
    }
    *size = 0;
    return KIV_HTTP_ERROR_CODE_QUERY_INFO_NOT_AVAILABLE;
  }
  if (!r) return KIV_HTTP_ERROR_CODE_QUERY_INFO_NOT_AVAILABLE;
  // Empty text is answered as null for the file path and the ETag. The reason and the cookies use
  // c_str() directly and give an empty string instead.
  const auto text = [](const std::string& value) { return value.empty() ? nullptr : value.c_str(); };
  switch (id) {
    case KIV_HTTP_INFO_STATUS_CODE:
      Put<uint32_t>(list, r->status);
      break;
    case KIV_HTTP_INFO_REASON:
      Put<const char*>(list, r->reason.c_str());
      break;
    case KIV_HTTP_INFO_BODY: {
      // Two output pointers, the data and then its length. A missing body gives an empty string,
      // so the pointer is not null.
      Put<const char*>(list, r->body.data ? r->body.data : "");
      Put<int32_t>(list, r->body.length);
      break;
    }
    case KIV_HTTP_INFO_FILE_PATH:
      Put<const char*>(list, text(r->final_path));
      break;
    case KIV_HTTP_INFO_RESERVED:
      Put<uint64_t>(list, r->reserved);
      break;
    case KIV_HTTP_INFO_SET_COOKIES:
      Put<const char*>(list, r->set_cookies.c_str());
      break;
    case KIV_HTTP_INFO_CONTENT_LENGTH:
      Put<uint64_t>(list, r->content_length);
      break;
    case KIV_HTTP_INFO_CONTENT_RANGE_START:
      Put<uint64_t>(list, r->range_start);
      break;
    case KIV_HTTP_INFO_CONTENT_RANGE_END:
      Put<uint64_t>(list, r->range_end);
      break;
    case KIV_HTTP_INFO_CONTENT_RANGE_TOTAL:
      Put<uint64_t>(list, r->range_total);
      break;
    case KIV_HTTP_INFO_LAST_MODIFIED:
      Put<int64_t>(list, r->last_modified);
      break;
    case KIV_HTTP_INFO_ETAG:
      Put<const char*>(list, text(r->etag));
      break;
    case KIV_HTTP_INFO_DECODED_SIZE:
      Put<uint64_t>(list, r->decoded_bytes);
      break;
    case KIV_HTTP_INFO_CONTENT_ENCODING:
      Put<uint32_t>(list, r->encoding);
      break;
    case KIV_HTTP_INFO_MD5:
      // The caller's array must have room for 16 raw bytes.
      if (auto* digest = va_arg(*list, uint8_t*)) std::memcpy(digest, r->digest, 16);
      break;
    default:
      return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  }
  return 0;
}

// Runs an export's body. Memory that runs out, as it can in a 32-bit process asked to copy a large body, fails the
// call with `out_of_memory` rather than leaving through the host, which could not catch it.
template <class Result, class Body>
Result OrOutOfMemory(Result out_of_memory, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return out_of_memory;
  }
}

}  // namespace

// The count goes up before the loop is started, so a start that fails must still be paired with a
// shutdown.
KIV_API KivHttpResult kivHTTPStartup(void) {
  ++startup_count;
  // Each call tries again until the thread runs, so a failed start is never taken for a running client.
  return OrOutOfMemory(KivHttpResult{KIV_HTTP_ERROR_CODE_FAIL_RUN_EVENT_LOOP}, [] {
    return run_event_loop() ? KIV_HTTP_ERROR_CODE_OK : KIV_HTTP_ERROR_CODE_FAIL_RUN_EVENT_LOOP;
  });
}

// Takes back one start-up: after two of them the first shutdown leaves the loop running and the
// second stops it. A call without a matching start-up leaves the count at 0 and answers OK.
KIV_API KivHttpResult kivHTTPShutdown(void) {
  if (startup_count <= 0) {
    KIV_HTTP_ASSERT(false);
    return KIV_HTTP_ERROR_CODE_OK;
  }
  if (--startup_count == 0) stop_event_loop();
  return KIV_HTTP_ERROR_CODE_OK;
}

KIV_API int32_t kivHTTPSetConfig(int32_t key, uint32_t value) {
  if (key == KIV_HTTP_CONFIG_MAX_RUNNING) {
    // 0 gives 6, and other values are held between 3 and 9: 1 becomes 3, 7 stays, 50 becomes 9.
    max_running_setting = value == 0 ? 6 : value < 3 ? 3 : value > 9 ? 9 : value;
    return 0;
  }
  if (key == KIV_HTTP_CONFIG_KEEP_ALIVE_REUSE) {
    default_keep_alive_reuse = value;
    return 0;
  }
  // An unknown key changes nothing.
  return -1;
}

// Needs no start-up, because the callback is not kept in the shared options. Null turns logging
// off.
KIV_API KivHttpResult kivHTTPSetLogCallback(KivHttpLogCallback callback) {
  SetLogCallback(callback);
  return KIV_HTTP_ERROR_CODE_OK;
}

// The default is taken over in kivHTTPOpen, so a change reaches sessions opened afterwards without
// a proxy of their own.
KIV_API KivHttpResult kivHTTPSetDefaultProxy(const KivHttpProxyInfo* proxy) {
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "kivHTTPSetDefaultProxy, type=%d, host=%s, port=%d",
               proxy ? static_cast<int>(proxy->type) : 0, proxy && proxy->host ? proxy->host : "0",
               proxy ? proxy->port : 0);
  const auto options = Options();
  if (!options) {
    KIV_HTTP_ASSERT(false);
    return KIV_HTTP_ERROR_CODE_NOT_INITIALIZED;
  }
  return OrOutOfMemory(KivHttpResult{KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY}, [&] {
    std::unique_lock lock(options->mutex);
    options->default_proxy = CopyProxy(proxy);
    return KivHttpResult{KIV_HTTP_ERROR_CODE_OK};
  });
}

KIV_API KivHttpResult kivHTTPSetDownloadDirectory(const char* path) {
  const auto options = Options();
  if (!options) {
    KIV_HTTP_ASSERT(false);
    return KIV_HTTP_ERROR_CODE_NOT_INITIALIZED;
  }
  return OrOutOfMemory(KivHttpResult{KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY}, [&]() -> KivHttpResult {
    std::unique_lock lock(options->mutex);
    // Cleared before the steps that can fail, so a failed call leaves no folder set instead of the
    // old one. A null or empty path ends here and so serves to clear the setting.
    options->download_folder.reset();
    if (!path || !*path) return KIV_HTTP_ERROR_CODE_OK;
    if (!create_directories(path)) return KIV_HTTP_ERROR_CODE_FAIL_CREATE_DIRECTORY;
    std::string folder = WithForwardSlashes(path);
    // Stored with a slash at the end, so /tmp/dl becomes /tmp/dl/ and a file name can be appended
    // directly.
    if (!folder.ends_with('/')) folder += '/';
    options->download_folder = std::move(folder);
    return KIV_HTTP_ERROR_CODE_OK;
  });
}

// Copies the folder with its NUL, or an empty string when none is set. *size returns the size
// needed either way, so /tmp/dl/ answers 9. A buffer that is too small is an error and stays
// untouched, and a null buffer is refused, so asking for the size also takes a real buffer.
KIV_API KivHttpResult kivHTTPGetDownloadDirectory(char* buffer, int32_t* size) {
  if (!buffer || !size) return KIV_HTTP_ERROR_CODE_FAIL_OTHER;
  return OrOutOfMemory(KivHttpResult{KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY}, [&] {
    std::string folder;
    if (const auto options = Options()) {
      // Held just for the copy into `folder`; the caller's memory is written after the lock is
      // gone.
      std::shared_lock lock(options->mutex);
      folder = options->download_folder.value_or("");
    }
    const int32_t needed = static_cast<int32_t>(folder.size()) + 1;
    const bool fits = *size >= needed;
    if (fits) std::memcpy(buffer, folder.c_str(), static_cast<size_t>(needed));
    *size = needed;
    return fits ? KIV_HTTP_ERROR_CODE_OK : KIV_HTTP_ERROR_CODE_FAIL_OTHER;
  });
}

KIV_API KivHttpResult kivHTTPSetUseThirdLSP(bool use) {
  const auto options = Options();
  if (!options) {
    KIV_HTTP_ASSERT(false);
    return KIV_HTTP_ERROR_CODE_NOT_INITIALIZED;
  }
  std::unique_lock lock(options->mutex);
  options->use_third_lsp = use;
  return KIV_HTTP_ERROR_CODE_OK;
}

// Creates a session that belongs to the caller until kivHTTPClose accepts it. The completion
// callback is required: without it, or when memory runs out, the result is null. A proxy passed
// here wins over the default.
KIV_API KivHttpSession* kivHTTPOpen(int32_t method, const char* url, const KivHttpProxyInfo* proxy, void* user,
                                    KivHttpCompleteCallback on_complete) {
  if (!on_complete) return nullptr;
  return OrOutOfMemory(static_cast<KivHttpSession*>(nullptr), [&] {
    // The unique_ptr frees the session if copying the proxy throws; release() hands it over once
    // that has worked.
    auto session = std::make_unique<KivHttpSession>(method, url, user, on_complete);
    if (proxy) {
      session->request.proxy = CopyProxy(proxy);
    } else if (const auto options = Options()) {
      std::shared_lock lock(options->mutex);
      session->request.proxy = options->default_proxy;
    }
    return session.release();
  });
}

KIV_API KivHttpResult kivHTTPSetOption(KivHttpSession* session, int32_t option, ...) {
  if (!session) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  // Makes the test of `sent` and the write to the request one step. The send sets `sent` under the
  // same mutex, so an option is either stored completely before it or refused.
  std::lock_guard lock(session->options_mutex);
  if (session->sent) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  va_list arguments;
  va_start(arguments, option);
  // An option whose copy cannot be made leaves the request as it was.
  const KivHttpResult result = OrOutOfMemory(KivHttpResult{KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY},
                                             [&] { return SetOption(session, option, &arguments); });
  // Reached after a failed allocation too, because the exception has already been turned into a
  // result.
  va_end(arguments);
  return result;
}

KIV_API KivHttpResult kivHTTPQueryInfo(KivHttpSession* session, int32_t id, ...) {
  if (!session) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  va_list arguments;
  va_start(arguments, id);
  const KivHttpResult result = OrOutOfMemory(KivHttpResult{KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY},
                                             [&] { return QueryInfo(session, id, &arguments); });
  va_end(arguments);
  return result;
}

// OK means that the start was posted to the loop, not that the request succeeded.
KIV_API KivHttpResult kivHTTPSendRequest(KivHttpSession* session) {
  if (!session) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  {
    std::lock_guard lock(session->options_mutex);
    // The exchange lets one of two simultaneous sends through. From here `sent` itself keeps
    // options out, so the mutex need not be held while posting.
    if (session->sent.exchange(true)) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  }
  // Copied now because, once the task is posted, the loop may finish with the session before this
  // function returns.
  const uint32_t id = session->id;
  const bool posted = OrOutOfMemory(false, [&] {
    // Set before the post, since Accept may run on the loop before async_run_safe has returned.
    session->current_url = session->request.url;
    session->ticks[KivHttpSession::kSent] = Now();
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "kivHTTPSendRequest, id=%u, method=%d, url=%s", session->id,
                 session->request.method, MaskedUrl(session->request.url).c_str());
    return async_run_safe(
        [id] {
          if (KivHttpSession* sent = FindSession(id)) sent->Accept();
        },
        true);
  });
  if (!posted) {
    // Nothing was queued, so the session accepts options and another send again.
    session->sent = false;
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "kivHTTPSendRequest, fail to async_run_safe, id=%u.", id);
    return KIV_HTTP_ERROR_CODE_FAIL_START_ASYNC;
  }
  return KIV_HTTP_ERROR_CODE_OK;
}

KIV_API KivHttpResult kivHTTPCancelRequest(KivHttpSession* session) {
  if (!session) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  // Cleared first, so that a cancel by the caller is not taken for a time-out.
  session->timed_out = false;
  session->cancel = true;
  // A session that waits on the network hears of it at once.
  const uint32_t id = session->id;
  // Without the signal the session still ends, at its next step.
  OrOutOfMemory(false, [&] {
    return async_run_safe([id] {
      if (KivHttpSession* cancelled = FindSession(id)) cancelled->OnCancelSignal();
    });
  });
  return KIV_HTTP_ERROR_CODE_OK;
}

// After OK the session must not be used again. The optional tells three outcomes apart: empty when
// memory ran out and the caller still owns the session, true when the close was posted, and false
// when the task was not taken and the session is deleted right here.
KIV_API KivHttpResult kivHTTPClose(KivHttpSession* session) {
  if (!session) return KIV_HTTP_ERROR_CODE_INVALID_ARG;
  const uint32_t id = session->id;
  // Unless the close could be posted, or there is no loop, the session stays the caller's, to close again.
  std::optional<bool> posted = OrOutOfMemory(std::optional<bool>(), [&] {
    return std::optional<bool>(async_run_safe([id] {
      if (KivHttpSession* closed = FindSession(id)) closed->RequestClose();
    }));
  });
  if (!posted) return KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY;
  // Without a loop nothing can still be under way for this session.
  if (!*posted) DeleteWithoutLoop(session);
  return KIV_HTTP_ERROR_CODE_OK;
}
