/*
 * Carries one HTTP request from its acceptance to the completion callback: connect, send, receive,
 * then complete, or start over for a redirect or a retry. Socket results arrive on the loop, while
 * file work, parsing and the caller's callbacks mostly run as jobs, one at a time per session,
 * each followed by a step that decides what comes next. While a body is being stored, the next
 * bytes are read into a second buffer beside the job. Cancelling, a session time-out and exhausted
 * memory share the cancel flag, which the steps check as they begin, and every outcome ends in
 * Complete. A session is deleted only when no job or file step still refers to it.
 */
#include <fcntl.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <mutex>
#include <new>

#include "foundation/Strings.h"
#include "net/kivHTTPClient/Client.h"
#include "net/kivHTTPClient/DownloadFile.h"
#include "net/kivHTTPClient/TestHooks.h"

using namespace Kiv;
using namespace Kiv::Http;

namespace {

// Atomic, so that sessions created on different threads get different ids.
std::atomic<uint32_t> session_ids = 0;

uint32_t NextSessionId() {
  // Zero is skipped when the counter wraps: after 4294967295 the increment gives 0, and the loop
  // takes 1 instead.
  uint32_t id;
  do id = ++session_ids;
  while (id == 0);
  return id;
}

// The most that one write takes of a body. A body of 40000 bytes goes out as 16384, 16384 and
// 7232, with one progress call for each.
constexpr size_t kChunk = 16384;
// The first read of an answer takes up to this much, as do the writes that gather small reads into a file.
constexpr size_t kReadSize = 32768;
// What a download to a file keeps in memory of an answer whose body does not go to the file.
constexpr size_t kKeptOfAnotherAnswer = 1 << 20;
// A large body is read in buffers that double, up to this, while reads fill them.
constexpr size_t kLargestRead = 262144;

// Guards beside_watch. The atomic flag next to it lets a read skip the lock when nothing is
// watched.
std::mutex beside_mutex;
std::atomic<bool> beside_watched = false;
std::function<void(size_t)> beside_watch;

// The flag is only a hint, so the function is tested again under the lock, where it may have been
// taken away meanwhile. It is called with the lock held and so must not call AfterReadBesideJob
// itself.
void ReadBesideJob(size_t count) {
  if (!beside_watched.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(beside_mutex);
  if (beside_watch) beside_watch(count);
}

std::string Decimal(uint64_t value) { return std::to_string(value); }

// Tells whether the body belongs to the download the caller asked for, and so whether the start
// and data callbacks hear of it.
bool IsWanted(uint32_t status, bool any_status) { return status == 200 || status == 206 || any_status; }

// A header dump for the log, with cookies and credentials hidden.
std::string MaskedHeader(std::string_view header) {
  std::string masked;
  size_t at = 0;
  while (at < header.size()) {
    // A last line without a line end runs to the end of the text, because `find` then gives the
    // largest value and `min` cuts it down.
    const size_t end = std::min(header.find("\r\n", at), header.size());
    std::string_view line = header.substr(at, end - at);
    for (const std::string_view secret : {"Cookie:", "Authorization:", "Proxy-Authorization:"}) {
      if (StartsWithIgnoringCase(line, secret)) {
        // The name stays and the value goes: "Cookie: a=1" becomes "Cookie: ***". The line is then
        // emptied, so that the append below adds just its line end.
        masked.append(line.substr(0, secret.size())).append(" ***");
        line = {};
        break;
      }
    }
    masked.append(line).append("\r\n");
    at = end + 2;
  }
  return masked;
}

// A name for a Content-Disposition parameter, inside its double quotes.
std::string QuotedName(std::string_view name) {
  // A double quote would end the parameter early, so a"b is sent as a%22b. Other characters pass
  // unchanged; BuildHeader checks the names with IsHeaderSafe before they get here.
  std::string quoted;
  for (const char c : name) {
    if (c == '"')
      quoted += "%22";
    else
      quoted += c;
  }
  return quoted;
}

}  // namespace

void TestHooks::AfterReadBesideJob(std::function<void(size_t)> seen) {
  std::lock_guard lock(beside_mutex);
  // Tested before the move on the next line, after which `seen` can no longer be relied on. An
  // empty function turns the watch off.
  beside_watched = static_cast<bool>(seen);
  beside_watch = std::move(seen);
}

// --- Records ---------------------------------------------------------------------------------------------------------

namespace Kiv::Http {

// The upload owns the files that BuildHeader opened. Closing them here covers a finished send, a
// failed one and a restart, since each lets go of the upload.
Upload::~Upload() {
  for (uv_file& file : files) CloseFile(file);
}

// The first ReadMore allocates a buffer of next_capacity bytes; StartParse raises the figure as
// reads fill the buffer.
Response::Response() : next_capacity(kReadSize) {
  md5_init(&md5);
  // Enough for what servers usually send, so that the list is not moved as it grows.
  headers.reserve(16);
}

// Closes a file that an abandoned attempt left open, for instance when StartConnect drops the
// response.
Response::~Response() { CloseFile(file); }

}  // namespace Kiv::Http

// --- Parser ----------------------------------------------------------------------------------------------------------

namespace {

KivHttpSession* SessionOf(http_parser* parser) { return static_cast<KivHttpSession*>(parser->data); }

/// An answer that only says the final one is coming. 101 is final: it ends HTTP on the connection.
bool IsInterim(uint32_t status) { return status >= 100 && status < 200 && status != 101; }

// parse_state runs from 0, nothing yet, through 1 in the head and 2 in the body to 3 at the end; 4
// marks bytes that the parser refused. header_state is 0 between headers, 1 while a name is
// collected and 2 while a value is.
int OnMessageBegin(http_parser* parser) {
  Response& r = *SessionOf(parser)->response;
  r.parse_state = 1;
  r.header_state = 0;
  r.header_name.clear();
  r.header_value.clear();
  return 0;
}

int OnStatus(http_parser* parser, const char* at, size_t length) {
  // Appended, since the parser may deliver the text in pieces when a read ends in the middle of
  // it.
  SessionOf(parser)->response->reason.append(at, length);
  return 0;
}

// A name may come in pieces: "ETa" at the end of one read and "g" at the start of the next are
// joined, because header_state stays 1 between them.
int OnHeaderField(http_parser* parser, const char* at, size_t length) {
  KivHttpSession* session = SessionOf(parser);
  Response& r = *session->response;
  // A name that follows a value means that the previous header is complete. The parser reports no
  // end of a header, so this is where it gets stored.
  if (r.header_state == 2) session->StoreHeader();
  if (r.header_state != 1) {
    r.header_name.clear();
    r.header_value.clear();
    r.header_state = 1;
  }
  r.header_name.append(at, length);
  return 0;
}

int OnHeaderValue(http_parser* parser, const char* at, size_t length) {
  Response& r = *SessionOf(parser)->response;
  // The first piece of a value moves the state from 1 to 2, and later pieces are simply appended.
  if (r.header_state == 1) {
    r.header_value.clear();
    r.header_state = 2;
  } else if (r.header_state != 2) {
    // A value without a name before it is logged and still collected, so that parsing goes on.
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "on_header_value, invalid state, name=%s, value=%s, state=%d",
                 r.header_name.c_str(), r.header_value.c_str(), r.header_state);
    r.header_state = 2;
  }
  r.header_value.append(at, length);
  return 0;
}

int OnHeadersComplete(http_parser* parser) {
  KivHttpSession* session = SessionOf(parser);
  Response& r = *session->response;
  // No further name follows the last header, so it is stored here. This must happen before
  // parse_state becomes 2, because StoreHeader takes whatever comes later for a trailer and only
  // lists it.
  if (r.header_state == 2)
    session->StoreHeader();
  else
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "on_headers_complete, invalid state, name=%s, value=%s, state=%d",
                 r.header_name.c_str(), r.header_value.c_str(), r.header_state);
  r.header_state = 0;
  // Known to the response only from here on, which is why StoreHeader asks the parser for the
  // status while the head is being read.
  r.status = parser->status_code;
  // Returning 1 tells the parser that no body follows, whatever the head says, so that the answer is read to its end
  // and its connection can carry the next request.
  if (IsInterim(r.status)) {
    // OnMessageComplete sees this flag, wipes what the interim answer left and lets the parser go
    // on to the next head.
    r.interim = true;
    return 1;
  }
  r.parse_state = 2;
  // Without a Content-Length header the length is set to 0, and has_content_length tells that
  // apart from a length announced as 0.
  r.content_length = r.has_content_length ? parser->content_length : 0;
  // Answers to HEAD and the statuses 204 and 304 have no body even when their head gives a length.
  // Without this the parser would wait for bytes that do not come.
  if (session->effective_method == KIV_HTTP_METHOD_HEAD || r.status == 204 || r.status == 304) return 1;
  // These are acted on as soon as their head is here, and their body is not read.
  if (r.status == 416 || (is_redirect_status(r.status) && !session->request.redirect_body))
    http_parser_pause(parser, 1);
  return 0;
}

int OnBody(http_parser* parser, const char* at, size_t length) {
  KivHttpSession* session = SessionOf(parser);
  Response& r = *session->response;
  // Counts the body as it came over the wire, before decoding, which is what Content-Length
  // measures. A body of 200 bytes sent as 80 compressed ones gives 80 here and 200 in
  // decoded_bytes.
  r.wire_bytes += length;
  if (r.encoding != 0) {
    // Handed on a block at a time, so that what a few bytes decode to is never held at once; the rest at the end of
    // the read, as a plain body's bytes are, also when they come in many small chunks.
    const auto take = [session, &r](const char* block, size_t size) {
      // Returning false makes the decoder stop, and job_error keeps the cause for the code that
      // reports it.
      if (!http_buf_append(&r.pending, block, static_cast<int32_t>(size))) {
        r.job_error = KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY;
        return false;
      }
      r.decoded_bytes += size;
      // Less than a block stays in `pending` until more is decoded or the read ends.
      if (r.decoded_bytes - r.handed_bytes < Inflater::kBlock) return true;
      // What a read decodes to may take long to hand on: a cancel ends it between blocks.
      r.job_error = session->cancel ? uint32_t{KIV_HTTP_ERROR_CODE_CANCEL} : session->WriteBody(false);
      return r.job_error == 0;
    };
    if (!r.inflater.Inflate(r.encoding, at, length, take)) {
      // An error set by the block handler is the real cause and is kept; without one, the
      // compressed data itself was bad.
      if (!r.job_error) r.job_error = KIV_HTTP_ERROR_CODE_FAIL_PARSE_RESPONSE;
      // A nonzero result stops the parser at once, and ParseAndWrite then finds job_error set.
      return -1;
    }
    return 0;
  }
  // Handed on from the read's own buffer, which outlives the job.
  r.spans.emplace_back(at, length);
  r.decoded_bytes += length;
  return 0;
}

int OnMessageComplete(http_parser* parser) {
  KivHttpSession* session = SessionOf(parser);
  Response& r = *session->response;
  // The last trailer of a chunked body, which no end of a head stores.
  if (r.header_state == 2) session->StoreHeader();
  r.header_state = 0;
  if (r.interim) {
    // An interim answer says nothing about the final one.
    r.interim = false;
    // The headers, the reason and the status are taken back, so that the final answer starts
    // clean. parse_state returns to 0 and OnMessageBegin raises it again.
    r.headers.clear();
    r.reason.clear();
    r.status = 0;
    r.has_content_length = false;
    r.parse_state = 0;
    return 0;
  }
  // The pause that follows makes the parser stop right behind this answer, which lets
  // ParseAndWrite see whether further bytes came with it.
  r.parse_state = 3;
  // Whatever follows belongs to no request of ours.
  http_parser_pause(parser, 1);
  return 0;
}

const http_parser_settings& Settings() {
  // Built on first use. The language makes that safe when jobs of several sessions ask for it at
  // the same moment.
  static const http_parser_settings settings = [] {
    http_parser_settings s{};
    s.on_message_begin = OnMessageBegin;
    s.on_status = OnStatus;
    s.on_header_field = OnHeaderField;
    s.on_header_value = OnHeaderValue;
    s.on_headers_complete = OnHeadersComplete;
    s.on_body = OnBody;
    s.on_message_complete = OnMessageComplete;
    return s;
  }();
  return settings;
}

uint64_t NumberAt(std::string_view text, size_t* at) {
  uint64_t value = 0;
  while (*at < text.size() && IsDigit(text[*at])) value = value * 10 + static_cast<uint64_t>(text[(*at)++] - '0');
  return value;
}

}  // namespace

// Lists the header just collected and, for known names, copies the value into the field that later
// steps use. It leaves the name and value empty for the next header.
uint32_t KivHttpSession::StoreHeader() {
  Response& r = *response;
  const std::string& name = r.header_name;
  const std::string& value = r.header_value;
  r.headers.emplace_back(name, value);
  // An interim answer says nothing of the final one, and a trailer comes after the body that the head described: both
  // are listed, and nothing else is taken from them.
  if (IsInterim(r.parser.status_code) || r.parse_state >= 2) {
    r.header_name.clear();
    r.header_value.clear();
    return 0;
  }
  // Most names differ from each known one in length, which settles it without a call.
  const auto is = [&](std::string_view known) {
    return name.size() == known.size() && EqualsIgnoringCase(name, known);
  };
  // A header that may come once says so when it comes again; the later value is kept.
  const auto once = [](const std::string& stored) { KIV_HTTP_ASSERT(stored.empty()); };
  if (is("ETag")) {
    once(r.etag);
    r.etag = value;
  } else if (is("Server")) {
    r.server = value;
  } else if (is("Location")) {
    once(r.location);
    // A relative location is resolved against the URL that gave this answer, so RestartAtLocation
    // can use it as it stands.
    r.location = is_absolute_url(value) ? value : make_absolute_url(current_url, value);
  } else if (is("Connection")) {
    std::string lower = value;
    for (char& c : lower) c = ToLower(c);
    if (lower.find("keep-alive") != std::string::npos) {
      // 1 stands for keep-alive and 2 for another value. Complete pools the connection only on 1,
      // unless the request forces it.
      r.keep_alive = 1;
      for (const auto& [key, target] : {std::pair{"timeout", &r.keep_alive_timeout}, {"max", &r.keep_alive_max}}) {
        // The parameters are looked for in the same value: "keep-alive, timeout=5, max=100" gives
        // 5 and 100. One that is missing, or that has no number after its "=", leaves its field as
        // it was.
        const size_t found = lower.find(key);
        if (found == std::string::npos) continue;
        const size_t equals = lower.find('=', found);
        if (equals != std::string::npos) std::sscanf(lower.c_str() + equals + 1, "%d", target);
      }
    } else {
      r.keep_alive = 2;
    }
  } else if (is("Set-Cookie")) {
    // Each cookie ends with a zero byte, which separates the entries within the one string.
    r.set_cookies.append(value).push_back('\0');
    // Stored as the head is read, so that a redirect or retry of this session already finds the
    // cookie when BuildHeader asks the store.
    Modules().cookies.SetFromHeader(current_url, value);
  } else if (is("Content-Type")) {
    once(r.content_type);
    r.content_type = value;
  } else if (is("Content-Range")) {
    // All three numbers, or none: a value that lacks its digit, its "-" or its "/" gives nothing.
    size_t start = value.find_first_of("0123456789");
    size_t end = start == std::string::npos ? start : value.find('-', start);
    size_t total = end == std::string::npos ? end : value.find('/', end);
    if (total != std::string::npos) {
      ++end;
      ++total;
      // In "bytes 0-99/200" the three positions are 6, 8 and 11 after the increments, which gives
      // 0, 99 and 200.
      r.range_start = NumberAt(value, &start);
      r.range_end = NumberAt(value, &end);
      r.range_total = NumberAt(value, &total);
    }
  } else if (is("Last-Modified")) {
    parse_http_date(value, &r.last_modified);
  } else if (is("Content-Length")) {
    // Only the presence is noted here; the parser reads the number, and OnHeadersComplete takes it
    // from there.
    r.has_content_length = true;
  } else if (is("Content-Encoding")) {
    // An encoding other than these two leaves `encoding` as it was, and the body is then handed on
    // undecoded.
    if (EqualsIgnoringCase(value, "gzip")) r.encoding = 1;
    if (EqualsIgnoringCase(value, "deflate")) r.encoding = 2;
  } else if (is("Transfer-Encoding")) {
    r.transfer_encoding = value;
    r.chunked = value.size() == 7;
  } else if (is("Content-Disposition")) {
    once(r.content_disposition);
    r.content_disposition = value;
  }
  r.header_name.clear();
  r.header_value.clear();
  return 0;
}

// --- Session ---------------------------------------------------------------------------------------------------------

KivHttpSession::KivHttpSession(int32_t method, const char* url, void* user_data, KivHttpCompleteCallback complete)
    : id(NextSessionId()), user(user_data), on_complete(complete) {
  // Only the request is recorded here. The session is registered under its id, so that a queued
  // step can look it up again, and nothing runs before Accept.
  request.method = method;
  if (url) request.url = url;
  ticks[kCreated] = Now();
  RegisterSession(this);
}

KivHttpSession::~KivHttpSession() { UnregisterSession(this); }

// The queued step carries the id and the attempt, not the pointer, because the session may be
// deleted, completed or restarted before it runs. A step queued in attempt 1 does nothing once
// StartConnect has made it 2. False means that nothing was queued.
bool KivHttpSession::TryDefer(std::function<void(KivHttpSession*)> step) {
  const uint32_t session_id = id;
  const uint32_t at = attempt;
  return async_run([session_id, at, step] {
    KivHttpSession* session = FindSession(session_id);
    if (session && !session->completed && session->attempt == at) RunStep(step, session);
  });
}

void KivHttpSession::Defer(std::function<void(KivHttpSession*)> step, const char* failure) {
  // If the step cannot be queued it runs right here, so a caller must expect that the session has
  // already moved on or ended when this returns.
  if (!TryDefer(step)) {
    if (failure) KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, failure, static_cast<int>(id));
    RunStep(step, this);
  }
}

// Steps called by the event library must not let an exception out, so exhausted memory ends the
// session here instead. The session must still exist when the step throws.
void KivHttpSession::RunStep(const std::function<void(KivHttpSession*)>& step, KivHttpSession* session) {
  try {
    step(session);
  } catch (const std::bad_alloc&) {
    session->EndOutOfMemory();
  }
}

void KivHttpSession::EndOutOfMemory() {
  KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_session_step, out of memory, id=%u", id);
  if (completed) return;
  // A job or a file step under way still holds the session and its file: the end waits for it, as a cancel does, and a
  // file that the step put in its place stays a success.
  if (job_pending_ || fs_pending_) {
    // Complete turns the cancel result into OUT_OF_MEMORY when it sees this flag. The session
    // itself ends when the job or file step comes back and finds `cancel` set.
    out_of_memory_ = true;
    cancel = true;
    return;
  }
  // With a response there may be a partly written file, which FinishResponse closes and passes on.
  // Before that point, dropping the connection is enough.
  if (response && !response->parsing) {
    FinishResponse(KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY);
    return;
  }
  connection.reset();
  Complete(KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY);
}

namespace {

// The session whose job runs on this thread, whose callbacks may read the answer as it stands.
thread_local const KivHttpSession* job_of = nullptr;

}  // namespace

bool KivHttpSession::MayReadAnswer() const {
  // Three cases allow it: the answer no longer changes, the calling thread runs this session's own
  // job, or the loop asks while no job is pending. The acquire pairs with the release in Complete,
  // so a thread that sees the flag also sees the finished answer.
  return answer_final.load(std::memory_order_acquire) || job_of == this || (is_loop_thread() && !job_pending_);
}

namespace {

/// The status that a job which ran out of memory hands to its `after`, which the pool itself never gives.
constexpr int kJobOutOfMemory = UV_ENOMEM;

/// Runs a job on whichever thread takes it, where memory that runs out must not leave through the event library or
/// the thread's entry: it becomes the job's status, and the session that queued it ends with OUT_OF_MEMORY.
int RunJob(const std::function<void()>& job) {
  try {
    job();
    return 0;
  } catch (const std::bad_alloc&) {
    return kJobOutOfMemory;
  }
}

}  // namespace

uint32_t KivHttpSession::JobFailure(int status) {
  // Another status comes from the pool and means that the job did not run to its end there.
  return status == kJobOutOfMemory ? uint32_t{KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY}
                                   : uint32_t{KIV_HTTP_ERROR_CODE_FAIL_QUEUE_WORK};
}

// Runs `job`, then `after` with its status: 0, or a negative code. There is room for one job at a
// time, and false means that neither function ran. With at_once both run before this returns, so
// the session may be completed or restarted by then.
bool KivHttpSession::Work(std::function<void()> job, std::function<void(int status)> after, bool at_once) {
  if (at_once && !job_pending_) {
    after(RunJob(job));
    return true;
  }
  uv_loop_t* loop = get_uv_loop();
  // The job, its continuation and the work item are single members, so a second job would
  // overwrite the first while it runs.
  if (!loop || job_pending_) return false;
  job_ = std::move(job);
  after_job_ = std::move(after);
  work_.data = this;
  work_.work = [](WorkJob* work) {
    auto* session = static_cast<KivHttpSession*>(work->data);
    // Marks the thread for the length of the job, so that the caller's callbacks inside it pass
    // MayReadAnswer.
    job_of = session;
    session->job_status_ = RunJob(session->job_);
    job_of = nullptr;
  };
  work_.after = [](WorkJob* work, int status) {
    auto* session = static_cast<KivHttpSession*>(work->data);
    // Cleared before `after` runs, since `after` often queues the next job through Work, which
    // refuses while one is pending.
    session->job_pending_ = false;
    session->job_ = nullptr;
    // Moved to a local because `after` may set after_job_ again or, at the end of the session,
    // delete the session that holds it.
    const std::function<void(int)> after = std::move(session->after_job_);
    // A failure of the pool takes precedence over the job's own status. The stored status is reset
    // before the call, because the session may be gone afterwards.
    after(status != 0 ? status : std::exchange(session->job_status_, 0));
  };
  // Set before queuing and taken back if that fails, so that a false result leaves the session as
  // if Work had not been called.
  job_pending_ = true;
  if (!QueueWork(&work_)) {
    job_pending_ = false;
    job_ = nullptr;
    after_job_ = nullptr;
    return false;
  }
  return true;
}

// A small request and its answer would otherwise cross to a worker and back twice, which takes longer than the work.
bool KivHttpSession::SendsWithoutFiles() const {
  // Resuming counts as file work although nothing is uploaded, since BuildHeader must ask for the
  // size of the target file.
  return request.upload_file.empty() && !(request.resume && !request.target_file.empty()) &&
         std::none_of(request.form.begin(), request.form.end(), [](const FormItem& item) { return item.file_path; });
}

// Only the first read of a compressed answer is decoded here, so a large one does not hold the loop up.
bool KivHttpSession::ReceivesIntoMemory() const {
  // A start or data callback also rules this out, because the caller's code would then run on the
  // loop and hold up the other sessions.
  return request.target_file.empty() && !request.save_to_file && !on_download_start && !on_data &&
         (!response || response->encoding == 0);
}

// True means that the session has ended and may even be deleted, so a caller must return without
// touching it. Once the finished file is in its place a cancel is ignored, as the download has
// succeeded.
bool KivHttpSession::CheckCancel() {
  if (!cancel || file_placed_) return false;
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_check_session_cancel_and_notify, session canceled, id=%u.", id);
  connection.reset();
  Complete(KIV_HTTP_ERROR_CODE_CANCEL);
  return true;
}

void KivHttpSession::Accept() {
  ticks[kQueued] = Now();
  // Remembers that SessionAccepted was called, so that AfterComplete calls SessionFinished exactly
  // for those sessions.
  live_ = true;
  SessionAccepted(this);
  if (request.priority != KIV_HTTP_PRIORITY_LOW && request.priority != KIV_HTTP_PRIORITY_HIGH)
    request.priority = KIV_HTTP_PRIORITY_NORMAL;
  effective_priority = request.priority;
  TaskManager* manager = DefaultTaskManager();
  if (!manager) {
    KIV_HTTP_ASSERT(false);
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "add_download_task, task_mgr is NULL, start session without task mgr, sid=%d.",
                 static_cast<int>(id));
    // Only a client that is going away has no manager; what it still accepted ends at once.
    if (!AcceptsSessions()) cancel = true;
    Start();
    return;
  }
  if (!manager->Add(this)) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_on_async_add_task, add_download_task_default failed, id=%d",
                 static_cast<int>(id));
    // Marked as started although it did not start, so that a later call of Start does nothing.
    started = true;
    Complete(KIV_HTTP_ERROR_CODE_FAIL_OTHER);
  }
}

void KivHttpSession::Start() {
  // The task manager and Accept both lead here, and only the first call has an effect.
  if (started) return;
  started = true;
  // The session time-out runs from the start, so time spent in the queue does not count. It covers
  // redirects and retries too, because those do not come back through here.
  if (request.session_timeout > 0) {
    session_timer.Start(static_cast<uint64_t>(request.session_timeout), [this] {
      session_timer.Close();
      RunStep(
          [](KivHttpSession* session) {
            Allocating(TestHooks::Allocation::kSessionTimeout);
            KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_on_session_timeout, id=%u, url=%s.", session->id,
                         MaskedUrl(session->request.url).c_str());
            // Set together with `cancel`, so the session ends on the same path as a cancel, and
            // Complete then changes the code to SESSION_TIMEOUT.
            session->timed_out = true;
            session->cancel = true;
            session->OnCancelSignal();
          },
          this);
    });
  }
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "start_http_session, id=%u, url=%s.", id, MaskedUrl(request.url).c_str());
  ticks[kStarted] = Now();
  Modules().stats.SessionStarted();
  // Queued rather than called, so that Start normally returns to its caller before the connect
  // begins.
  Defer([](KivHttpSession* session) { session->StartConnect(); }, "start_http_session, async_run failed, sid=%d.");
}

// Ends the session at once only when it waits on the socket. If a job, a file read or a queued
// step is under way, nothing happens here, and that step's continuation finds `cancel` set.
void KivHttpSession::OnCancelSignal() {
  if (!started || completed || !cancel || !waiting_on_socket) return;
  // Waiting on the network could take long: the connection goes, and with it what was pending on it.
  waiting_on_socket = false;
  connection.reset();
  // A response may have a file open, so it ends through FinishResponse; without one, CheckCancel
  // completes the session directly.
  if (response)
    FinishResponse(KIV_HTTP_ERROR_CODE_CANCEL);
  else
    CheckCancel();
}

void KivHttpSession::RequestClose() {
  // Deletion is immediate only if the session was never sent, or has completed and neither a job
  // nor a file step refers to it. The completion callback itself runs in a job, so closing from
  // there leaves the deletion to AfterComplete.
  if (!sent || (completed && !job_pending_ && !fs_pending_)) {
    delete this;
    return;
  }
  close_requested = true;
  if (!completed) {
    // An explicit close is reported as a cancel even if the time-out had just struck. This comes
    // before OnCancelSignal, which may complete the session, and `this` must not be used after
    // that call.
    timed_out = false;
    cancel = true;
    OnCancelSignal();
  }
}

void KivHttpSession::StartConnect() {
  // Every attempt begins here: the first, one after a redirect and one after a retry. The new
  // number makes steps still queued by the attempt before harmless, and the resets below drop its
  // answer, connection and open upload files.
  ++attempt;
  response.reset();
  connection.reset();
  upload_.reset();
  waiting_on_socket = false;
  if (CheckCancel()) return;
  Allocating(TestHooks::Allocation::kConnect);
  if (request.method < 1 || request.method > 3) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_async_start_connect, invalid method, id=%d, method=%d", static_cast<int>(id),
                 request.method);
    Complete(KIV_HTTP_ERROR_CODE_METHOD_NOT_SUPPORT);
    return;
  }
  if (current_url.empty()) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_async_start_connect, invalid url, id=%d", static_cast<int>(id));
    Complete(KIV_HTTP_ERROR_CODE_INVALID_URL);
    return;
  }
  // Without a callback there is nothing to run on a worker, so the connect follows in the same
  // call.
  if (!on_connecting) {
    Connect();
    return;
  }
  if (!get_uv_loop()) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_async_connect, get_uv_loop failed, id=%u", id);
    Complete(KIV_HTTP_ERROR_CODE_NULL_EVENT_LOOP);
    return;
  }
  // The job gets its own copy of the URL, so that it does not read the session's string from
  // another thread.
  const std::string url = current_url;
  if (!Work([this, url] { on_connecting(this, user, url.c_str()); },
            [this](int status) {
              if (status < 0)
                Complete(JobFailure(status));
              else
                Connect();
            })) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_async_connect, uv_queue_work failed, id=%u", id);
    Complete(KIV_HTTP_ERROR_CODE_FAIL_QUEUE_WORK);
  }
}

void KivHttpSession::Connect() {
  if (CheckCancel()) return;
  // The connect must not outlast the session's limit: 30000 with a session time-out of 10000
  // becomes 10000, and so does 0.
  int32_t timeout = std::max(request.connect_timeout, 0);
  if (request.session_timeout > 0 && (timeout == 0 || timeout > request.session_timeout))
    timeout = request.session_timeout;
  AnalyzedUrl& url = current_parts;
  // The parts stay in current_parts, which BuildHeader reads for this attempt. On failure they are
  // cleared, so that no host of an earlier URL remains.
  if (!analyze_url(current_url, &url)) {
    url = {};
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "http_connect_start, analyze_url fail, url=%s", MaskedUrl(current_url).c_str());
    Complete(KIV_HTTP_ERROR_CODE_INVALID_URL);
    return;
  }
  ticks[kConnectStart] = Now();
  const bool tls = EqualsIgnoringCase(url.scheme, "https");
  if (!request.no_pool) {
    // A pooled connection must match in TLS, host, port and proxy. A retry after a dropped
    // connection sets no_pool and so passes this by.
    if (auto pooled = Modules().pool.Take(tls, url.host, url.port, request.proxy)) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "http_connect_start, use pooled connection, conn-id=%d, url=%s, reuse=%d",
                   static_cast<int>(pooled->id), MaskedUrl(current_url).c_str(), pooled->reuse_count);
      connection = std::move(pooled);
      // OnReceiveResult needs this: only a request on a reused connection may be sent again after
      // the server dropped it.
      connection_reused = true;
      // Nothing is awaited on the network here, but the flag lets a cancel end the session at
      // once. The queued step then finds the session completed and does nothing.
      waiting_on_socket = true;
      // The result comes from a queued step, as a new connection's would, so that what follows
      // does not run inside this call.
      if (!TryDefer([](KivHttpSession* session) {
            session->waiting_on_socket = false;
            session->OnConnectResult(0);
          })) {
        waiting_on_socket = false;
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "http_connect_start, async_run _on_async_notify_connection_result fail.");
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_async_connect, fail to http_connect_start, id=%u, err=%d.", id,
                     static_cast<int>(KIV_HTTP_ERROR_CODE_FAIL_START_ASYNC));
        connection.reset();
        Complete(KIV_HTTP_ERROR_CODE_FAIL_START_ASYNC);
      }
      return;
    }
  }
  connection = std::make_unique<Connection>(url, MaskedUrl(current_url), request.proxy, timeout);
  connection_reused = false;
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "http_connect_start, conn-id=%u, url=%s, proxy-type=%d, proxy-host=%s:%d",
               connection->id, MaskedUrl(current_url).c_str(),
               request.proxy ? static_cast<int>(request.proxy->type) : 0,
               request.proxy ? request.proxy->host.c_str() : "(null)", request.proxy ? request.proxy->port : 0);
  // Set before Start, because the callback clears it. If Start itself fails, the flag is taken
  // back and the session ends with that code.
  waiting_on_socket = true;
  if (const uint32_t error = connection->Start([this](uint32_t result) {
        waiting_on_socket = false;
        OnConnectResult(result);
      })) {
    waiting_on_socket = false;
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_async_connect, fail to http_connect_start, id=%u, err=%d.", id,
                 static_cast<int>(error));
    connection.reset();
    Complete(error);
  }
}

// New and pooled connections both arrive here. The time is noted before the cancel check, so that
// the final log has the length of the connect even for a cancelled session.
void KivHttpSession::OnConnectResult(uint32_t error) {
  ticks[kConnectEnd] = Now();
  if (CheckCancel()) return;
  const unsigned took = static_cast<unsigned>(ticks[kConnectEnd] - ticks[kConnectStart]);
  if (error != 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_http_connect_result, connect failed. id=%u, err=%d, time=%u ms.", id,
                 static_cast<int>(error), took);
    connection.reset();
    Complete(error);
    return;
  }
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_on_http_connect_result, connect success. id=%u, time=%u ms.", id, took);
  if (connection->stream) connection->stream->log_id = id;
  if (!on_connected) {
    Send();
    return;
  }
  if (!get_uv_loop()) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_http_connect_result, get_uv_loop failed, id=%u", id);
    Complete(KIV_HTTP_ERROR_CODE_NULL_EVENT_LOOP);
    return;
  }
  // The callback gets at most 63 characters of the address, from a copy that belongs to the job.
  const std::string peer = connection->peer_address.substr(0, 63);
  if (!Work([this, peer] { on_connected(this, user, peer.c_str()); },
            [this](int status) {
              if (status < 0)
                Complete(JobFailure(status));
              else
                Send();
            })) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_http_connect_result, uv_queue_work failed, id=%u", id);
    Complete(KIV_HTTP_ERROR_CODE_FAIL_QUEUE_WORK);
  }
}

// --- Sending ---------------------------------------------------------------------------------------------------------

namespace {

// Limits one read or write, not the whole transfer. A setting of 0 gives 30000, and a session
// time-out of 5000 lowers that to 5000.
int32_t TransferTimeout(const Request& request) {
  int32_t timeout = request.transfer_timeout < 1 ? 30000 : request.transfer_timeout;
  if (request.session_timeout > 0 && request.session_timeout < timeout) timeout = request.session_timeout;
  return timeout;
}

}  // namespace

void KivHttpSession::Send() {
  if (CheckCancel()) return;
  ticks[kSendStart] = Now();
  upload_ = std::make_unique<Upload>();
  // Worked out beforehand, since Work says only that it failed. Without a loop it could not have
  // queued the job, and that gets its own code.
  const uint32_t start_error =
      get_uv_loop() ? uint32_t{KIV_HTTP_ERROR_CODE_FAIL_QUEUE_WORK} : uint32_t{KIV_HTTP_ERROR_CODE_NULL_EVENT_LOOP};
  if (!Work([this] { job_result_ = BuildUpload(); },
            [this](int status) {
              // A cancel that came while the job ran is looked at before the job's own result, so
              // the caller hears CANCEL even if building the request failed too.
              if (cancel) {
                KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_on_open_upload_file, cancel, id=%d", static_cast<int>(id));
                CheckCancel();
              } else if (status < 0 || job_result_ != 0) {
                // A negative status means that the job did not run to its end, and job_result_
                // then says nothing.
                const uint32_t error = status < 0 ? JobFailure(status) : job_result_;
                KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_after_work_init_upload_data, failed, id=%u, result=%d, status=%d.",
                             id, static_cast<int>(error), status);
                Complete(error);
              } else {
                SendPieces();
              }
            },
            SendsWithoutFiles())) {
    if (start_error == KIV_HTTP_ERROR_CODE_NULL_EVENT_LOOP)
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_start_init_upload_data, loop is null, id=%d.", static_cast<int>(id));
    else
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_start_init_upload_data, uv_queue_work failed, id=%d.", static_cast<int>(id));
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "http_send_request, _start_init_upload_data failed, id=%u, err=%d", id,
                 static_cast<int>(start_error));
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_after_work_notify_connected, http_send_request failed, id=%u, err=%d", id,
                 static_cast<int>(start_error));
    Complete(start_error);
  }
}

// Runs as a job, since it may open files and read the size of a resumed one. It leaves the head
// and body in upload_ as a list of pieces, and its result goes into job_result_.
uint32_t KivHttpSession::BuildUpload() {
  Upload& upload = *upload_;
  effective_method = request.method;
  if (request.method == KIV_HTTP_METHOD_POST) {
    if (request.form.empty() && request.body.empty() && request.upload_file.empty()) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_work_init_upload_data, no data to upload, change method to 'get', id=%d",
                   static_cast<int>(id));
      effective_method = KIV_HTTP_METHOD_GET;
    }
  } else if (request.method != KIV_HTTP_METHOD_GET && request.method != KIV_HTTP_METHOD_HEAD) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_work_init_upload_data, invalid method, id=%d, method=%d", static_cast<int>(id),
                 request.method);
    return KIV_HTTP_ERROR_CODE_METHOD_NOT_SUPPORT;
  }
  std::string header;
  if (!BuildHeader(upload, header)) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_work_init_upload_data, _build_request_header failed, id=%d, method=%d",
                 static_cast<int>(id), request.method);
    // BuildHeader leaves the precise reason in job_result_; without one, the head itself is
    // blamed.
    return job_result_ ? job_result_ : uint32_t{KIV_HTTP_ERROR_CODE_INVALID_REQUEST_HEADER};
  }
  return 0;
}

bool KivHttpSession::BuildHeader(Upload& upload, std::string& header) {
  job_result_ = 0;
  // Records the code and gives false, so that each refusal below is a single return. The upload is
  // then incomplete and is not sent.
  const auto fail = [this](uint32_t code) {
    job_result_ = code;
    return false;
  };
  // The connect of this attempt read the current URL.
  const AnalyzedUrl& url = current_parts;
  if (url.host.empty()) return fail(KIV_HTTP_ERROR_CODE_INVALID_URL);
  // What the caller meant for the first server stays with it. Until a redirect the current URL is the request's own.
  if (redirect_count == 0) {
    // Set again on a retry before any redirect, with the same values. After a redirect they keep
    // naming the server that the caller addressed.
    first_host = url.host;
    first_port = url.port;
  }
  // Decides whether the caller's own cookie and authorization go along. A redirect from port 80 to
  // port 8080 of the same host already counts as another server.
  const bool same_host = url.port == first_port && EqualsIgnoringCase(url.host, first_host);
  const int32_t method = request.method;
  Allocating(TestHooks::Allocation::kRequestHeader);
  header.reserve(512);
  header = method == KIV_HTTP_METHOD_POST ? "POST" : method == KIV_HTTP_METHOD_HEAD ? "HEAD" : "GET";
  header += " " + url.path_with_query + " HTTP/1.1\r\n";
  const auto line = [&header](std::string_view name, std::string_view value) {
    header.append(name).append(": ").append(value).append("\r\n");
  };
  // The caller's texts are checked before any of them is written. A line break in one would add
  // headers of its own to the request, so the whole request is refused.
  for (const std::string* text :
       {&request.host, &request.user_agent, &request.cache_control, &request.if_none_match, &request.cookie}) {
    if (!IsHeaderSafe(*text)) return fail(KIV_HTTP_ERROR_CODE_INVALID_REQUEST_HEADER);
  }
  if (request.accept && !IsHeaderSafe(*request.accept)) return fail(KIV_HTTP_ERROR_CODE_INVALID_REQUEST_HEADER);
  // The caller's Host is meant for the first server; after a redirect the host of the new URL is
  // used.
  line("Host", !request.host.empty() && redirect_count == 0 ? request.host : url.host);
  line("Accept", request.accept && !request.accept->empty() ? *request.accept : "*/*");
  line("User-Agent",
       request.user_agent.empty() ? "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)" : request.user_agent);
  line("Connection", request.connection_mode == KIV_HTTP_CONNECTION_CLOSE ? "Close" : "Keep-Alive");
  line("Cache-Control", request.cache_control.empty() ? "no-cache" : request.cache_control);
  // Ranges count the bytes of what is transferred. A compressed answer would make the offsets
  // meaningless for the file, so compression is not offered when a part is asked for.
  const bool identity =
      request.range_start != 0 || request.range_end != 0 || request.resume || request.identity_encoding;
  line("Accept-Encoding", identity ? "identity" : "gzip, deflate");

  int64_t start = 0, end = 0;
  // Asks for what follows the bytes already in the file: one of 1000 bytes gives "bytes=1000-".
  // After a 416 resume_refused_ is set, and the retry asks for the whole resource.
  if (request.resume && !request.target_file.empty() && !resume_refused_) {
    if (const auto size = FileSize(request.target_file); size && *size > 0) {
      start = static_cast<int64_t>(*size);
      end = -1;
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_build_request_header, resume downloading, range=%" PRId64 "-", start);
    }
  } else if (request.range_start != 0 || request.range_end != 0) {
    start = request.range_start;
    end = request.range_end;
  }
  // Kept so that WriteBody can check that a 206 starts where it was asked to, and can report the
  // range to the start callback.
  asked_start = start;
  asked_end = end;
  if (start != 0 || end != 0) {
    // An end of -1 means up to the end of the resource, so 100 and -1 give "bytes=100-".
    if (start >= 0 && end == -1) {
      line("Range", "bytes=" + std::to_string(start) + "-");
    } else if (end < 0) {
      // Another negative end asks for the last bytes: -500 gives "bytes=-500". The number is
      // negated as unsigned, since the smallest signed value has no positive counterpart.
      line("Range", "bytes=-" + std::to_string(-static_cast<uint64_t>(end)));
    } else if (start >= 0) {
      line("Range", "bytes=" + std::to_string(start) + "-" + std::to_string(end));
    } else {
      // A negative start with an end that is not negative describes no range.
      KIV_HTTP_ASSERT(false);
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_build_request_header, invalid range value, range=%" PRId64 "-%" PRId64, start,
                   end);
      return fail(KIV_HTTP_ERROR_CODE_INVALID_REQUEST_HEADER);
    }
  }
  if (request.if_modified_since != 0) {
    const std::string date = format_http_date(request.if_modified_since);
    if (date.empty()) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_build_request_header, invalid last modify time");
      return fail(KIV_HTTP_ERROR_CODE_INVALID_REQUEST_HEADER);
    }
    line("If-Modified-Since", date);
  }
  if (!request.if_none_match.empty()) line("If-None-Match", request.if_none_match);

  const std::string* given = !request.cookie.empty() && same_host ? &request.cookie : nullptr;
  std::optional<std::string> stored;
  // The store is asked for the current URL, so after a redirect it gives the cookies of the new
  // server.
  if (!request.skip_cookie_store) stored = Modules().cookies.Get(current_url);
  const std::string cookie = merge_cookie_text(given, stored ? &*stored : nullptr);
  // Checked once more, because the stored part was not among the texts checked above.
  if (!IsHeaderSafe(cookie)) return fail(KIV_HTTP_ERROR_CODE_INVALID_REQUEST_HEADER);
  if (!cookie.empty()) line("Cookie", cookie);

  bool custom_type = false;
  for (const auto& [name, value] : request.headers) {
    if (!IsHeaderSafe(name) || !IsHeaderSafe(value)) return fail(KIV_HTTP_ERROR_CODE_INVALID_REQUEST_HEADER);
    // After a redirect to another server these two are left out without an error, while the
    // caller's other headers still go along.
    if (!same_host && (EqualsIgnoringCase(name, "Cookie") || EqualsIgnoringCase(name, "Authorization"))) continue;
    if (EqualsIgnoringCase(name, "Content-Type")) custom_type = true;
    line(name, value);
  }

  uint64_t length = 0;
  if (method == KIV_HTTP_METHOD_POST) {
    const auto open_upload = [&](const std::string& path, Piece& piece) {
      // Opens one file for the body and fixes its size, which becomes part of Content-Length.
      // SendPieces later sends no more than that, even if the file has grown.
      piece.file = OpenFile(path, UV_FS_O_RDONLY);
      if (piece.file < 0) {
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_work_init_upload_data, _sync_open_file failed, file=%s, err=%d, %s.",
                     path.c_str(), piece.file, uv_strerror(piece.file));
        return false;
      }
      // Recorded as soon as the file is open, so that a failure further on still closes it when
      // the upload goes.
      upload.files.push_back(piece.file);
      uv_fs_t stat;
      if (uv_fs_fstat(nullptr, &stat, piece.file, nullptr) == 0) piece.size = stat.statbuf.st_size;
      uv_fs_req_cleanup(&stat);
      return true;
    };
    if (!request.form.empty()) {
      // One item with a file or raw data makes the whole form multipart; plain values alone are
      // sent URL-encoded.
      bool multipart = false;
      for (const FormItem& item : request.form) {
        if (item.name.empty()) {
          KIV_HTTP_ASSERT(false);
          KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_work_init_upload_data, invalid form data, name is NULL.");
          return fail(KIV_HTTP_ERROR_CODE_INVALID_FORM_DATA);
        }
        if (!item.value && !item.file_path && !item.data) {
          KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_work_init_upload_data, invalid form data, value is NULL.");
          return fail(KIV_HTTP_ERROR_CODE_INVALID_FORM_DATA);
        }
        if (!IsHeaderSafe(item.name) || !IsHeaderSafe(item.file_name))
          return fail(KIV_HTTP_ERROR_CODE_INVALID_REQUEST_HEADER);
        if (item.file_path || item.data) multipart = true;
      }
      if (!multipart) {
        std::string body;
        for (const FormItem& item : request.form) {
          // The separator goes before each pair but the first: a=1 and b=2 become "a=1&b=2".
          if (!body.empty()) body += '&';
          body += url_char_escape(item.name) + "=" + url_char_escape(item.value.value_or(""));
        }
        line("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
        length = body.size();
        upload.pieces.push_back({std::move(body)});
      } else {
        const std::string boundary = random_boundary();
        for (const FormItem& item : request.form) {
          // Each item becomes three pieces: its header, its content and a tail whose line end
          // closes the content. A content piece holds either bytes or an open file.
          Piece head{.role = Piece::Role::kItemHeader}, content, tail{"\r\n", -1, 0, Piece::Role::kItemTail};
          if (item.value) {
            head.bytes =
                "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + QuotedName(item.name) + "\"\r\n\r\n";
            content.bytes = *item.value;
          } else {
            head.bytes = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + QuotedName(item.name) +
                         "\"; filename=\"" + QuotedName(item.file_name) +
                         "\"\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n";
            if (item.data) {
              content.bytes = *item.data;
            } else if (item.file_path && !item.file_path->empty() && !open_upload(*item.file_path, content)) {
              return fail(KIV_HTTP_ERROR_CODE_FAIL_OPEN_UPLOAD_FILE);
            }
          }
          // The last item is recognised by its address, not its name, since names may repeat. Its
          // tail also carries the closing boundary.
          if (&item == &request.form.back()) tail.bytes += "--" + boundary + "--\r\n";
          // Added up before the pieces are moved away. The sum must match exactly what SendPieces
          // sends, or the server would wait for more bytes or take some for the next request.
          length += head.bytes.size() + (content.file >= 0 ? content.size : content.bytes.size()) + tail.bytes.size();
          upload.pieces.push_back(std::move(head));
          upload.pieces.push_back(std::move(content));
          upload.pieces.push_back(std::move(tail));
        }
        line("Content-Type", "multipart/form-data; boundary=" + boundary);
      }
    } else if (!request.body.empty()) {
      // The default type is added only when the caller's headers gave none.
      if (!custom_type) line("Content-Type", "application/octet-stream");
      length = request.body.size();
      upload.pieces.push_back({request.body});
    } else if (!request.upload_file.empty()) {
      Piece content;
      if (!open_upload(request.upload_file, content)) return fail(KIV_HTTP_ERROR_CODE_FAIL_OPEN_UPLOAD_FILE);
      if (!custom_type) line("Content-Type", "application/octet-stream");
      length = content.size;
      upload.pieces.push_back(std::move(content));
    } else {
      line("Content-Type", "application/octet-stream");
    }
    line("Content-Length", Decimal(length));
  }
  header += "\r\n";
  // Counts the head as well, because progress is reported for every byte sent.
  upload.total = header.size() + length;
  // The masked copy is made only when somebody will read the log.
  if (LogEnabled()) {
    const std::string shown = MaskedHeader(header);
    KIV_HTTP_LOG(KIV_HTTP_LOG_TRACE, "req header, id=%d \n%.*s", static_cast<int>(id), static_cast<int>(shown.size()),
                 shown.data());
  }
  // The head is finished last, since it states the length of the body, yet it must be sent first.
  // SendPieces relies on its being at index 0.
  upload.pieces.insert(upload.pieces.begin(), Piece{std::move(header), -1, 0, Piece::Role::kRequestHeader});
  return true;
}

// Sends the next portion and returns; the write's callback calls it again. The position is kept in
// `index` and `offset`, so each call goes on where the last one stopped. Empty pieces are passed
// over by the loop.
void KivHttpSession::SendPieces() {
  if (CheckCancel()) return;
  Upload& u = *upload_;
  while (u.index < u.pieces.size()) {
    Piece& piece = u.pieces[u.index];
    if (piece.file < 0 && u.offset < piece.bytes.size()) {
      // The head goes in one write, everything else in chunks.
      const size_t length = u.index == 0 ? piece.bytes.size()
                                         : std::min<size_t>(kChunk, piece.bytes.size() - static_cast<size_t>(u.offset));
      const char* data = piece.bytes.data() + static_cast<size_t>(u.offset);
      // Moved on before the write, because the write's callback leads back here and must find the
      // next position.
      u.offset += length;
      SendData(data, length);
      return;
    }
    if (piece.file >= 0 && u.offset < piece.size) {
      const size_t length = static_cast<size_t>(std::min<uint64_t>(kChunk, piece.size - u.offset));
      u.read_buffer.resize(length);
      const uv_buf_t buffer = uv_buf_init(u.read_buffer.data(), static_cast<unsigned>(length));
      u.read_request.data = this;
      // While this is set the session is not deleted, since the request and its buffer belong to
      // it. Exhausted memory also waits for it.
      fs_pending_ = true;
      const int started = uv_fs_read(
          get_uv_loop(), &u.read_request, piece.file, &buffer, 1, static_cast<int64_t>(u.offset), [](uv_fs_t* request) {
            auto* session = static_cast<KivHttpSession*>(request->data);
            const ssize_t read = request->result;
            uv_fs_req_cleanup(request);
            session->fs_pending_ = false;
            // A cancel during the file read could not end the session at that moment, so it is
            // noticed here.
            if (session->CheckCancel()) return;
            // A file that shrank since its size was announced cannot fill the body.
            if (read < 1) {
              KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_read_request_data_result, read failed, id=%d, result=%d",
                           static_cast<int>(session->id), static_cast<int>(read));
              session->Complete(KIV_HTTP_ERROR_CODE_FAIL_READ_UPLOAD_FILE);
              return;
            }
            Upload& upload = *session->upload_;
            // Counts what was really read. A read that gives less than asked just means one more
            // round.
            upload.offset += static_cast<uint64_t>(read);
            session->SendData(upload.read_buffer.data(), static_cast<size_t>(read));
          });
      if (started != 0) {
        fs_pending_ = false;
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_send_upload_item_content, uv_fs_read failed, id=%d", static_cast<int>(id));
        Complete(KIV_HTTP_ERROR_CODE_FAIL_READ_UPLOAD_FILE);
      }
      return;
    }
    ++u.index;
    u.offset = 0;
  }
  // Reached once all pieces are out, with `index` equal to the number of pieces.
  OnSendResult(0);
}

void KivHttpSession::SendData(const char* data, size_t length) {
  Upload& u = *upload_;
  // Called before the bytes are written, with the count sent before them, so the first call
  // reports 0.
  if (on_upload_progress) on_upload_progress(this, user, u.sent, data, static_cast<int32_t>(length), u.total);
  u.sent += length;
  const Piece& piece = u.pieces[u.index];
  // Copied, because the callbacks below use it later, when the upload may have moved on.
  const Piece::Role role = piece.role;
  const bool from_file = piece.file >= 0;
  // Only writes the log line that fits the piece; the failure itself is passed on by OnSendResult.
  const auto failed_to_start = [this, role, from_file, length](uint32_t error) {
    const int code = static_cast<int>(error);
    const int sid = static_cast<int>(id);
    switch (role) {
      case Piece::Role::kRequestHeader:
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                     "_after_work_init_upload_data, _http_request_send_data failed, id=%d, result=%d", sid, code);
        break;
      case Piece::Role::kItemHeader:
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                     "_start_send_upload_item_header, _http_request_send_data failed, id=%d, err=%d", sid, code);
        break;
      case Piece::Role::kItemTail:
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_send_form_item_tailer, _http_request_send_data failed, id=%d, result=%d",
                     sid, code);
        break;
      case Piece::Role::kContent:
        if (from_file)
          KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                       "_on_read_upload_file_result, _http_request_send_data failed, id=%d, result=%d", sid,
                       static_cast<int>(length));
        else
          KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_send_upload_item_content, _http_request_send_data fail, id=%d, ret=%d",
                       sid, code);
        break;
    }
  };
  if (!connection || !connection->stream) {
    failed_to_start(KIV_HTTP_ERROR_CODE_FAIL_SEND);
    OnSendResult(KIV_HTTP_ERROR_CODE_FAIL_SEND);
    return;
  }
  // Set before the write and cleared first thing in its callback, so that a cancel in between ends
  // the session at once.
  waiting_on_socket = true;
  const uint32_t error = connection->stream->Write(
      std::string_view(data, length), TransferTimeout(request), [this, role](uint32_t result) {
        waiting_on_socket = false;
        if (result == 0) {
          SendPieces();
          return;
        }
        const int code = static_cast<int>(result);
        switch (role) {
          case Piece::Role::kRequestHeader:
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_send_request_header_result, send failed, id=%u, err=%d", id, code);
            break;
          case Piece::Role::kItemHeader:
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_send_form_header_callback, failed, result=%d", code);
            break;
          case Piece::Role::kItemTail:
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_send_form_item_tailer_result, failed, result=%d", code);
            break;
          case Piece::Role::kContent:
            KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_send_upload_item_content_result, failed, id=%d, result=%d",
                         static_cast<int>(id), code);
            break;
        }
        OnSendResult(result);
      });
  if (error) {
    waiting_on_socket = false;
    failed_to_start(error);
    OnSendResult(error);
  }
}

void KivHttpSession::OnSendResult(uint32_t error) {
  if (CheckCancel()) return;
  if (error != 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_http_send_request_result, failed, id=%u, err=%d.", id,
                 static_cast<int>(error));
    // A failed send goes through the rules for a failed receive, because that is where a dropped
    // kept connection is tried again.
    OnReceiveResult(error);
    return;
  }
  ticks[kSendEnd] = Now();
  // Closes the upload files and frees the body before the answer is awaited.
  upload_.reset();
  // Receiving that cannot begin completes the session at once, and its completion job then reads the ticks.
  const uint64_t receive_start = Now();
  StartReceive();
  if (!completed) ticks[kRecvStart] = receive_start;
}

// --- Receiving -------------------------------------------------------------------------------------------------------

void KivHttpSession::StartReceive() {
  // Each attempt gets a fresh response, so nothing of an earlier answer, its parser state
  // included, carries over.
  response = std::make_unique<Response>();
  announced_length = 0;
  ReadMore();
}

// Starts one read into the free part of the inbox. `again` is false only for the first read of an
// answer, whose failure completes the session directly; a later failure ends the response, which
// may have a file.
void KivHttpSession::ReadMore(bool again) {
  Response& r = *response;
  const auto done = [this](uint32_t error, size_t count) {
    response->reading = false;
    waiting_on_socket = false;
    OnRead(error, count);
  };
  // Stands when there is no connection or no room left; a read that starts replaces it.
  uint32_t error = KIV_HTTP_ERROR_CODE_FAIL_RECV;
  if (r.inbox.filled == 0 && r.inbox.capacity < r.next_capacity) {
    // Not resized: nothing in it is kept, and nothing needs to be zeroed. Memory that runs out ends the attempt.
    try {
      Allocating(TestHooks::Allocation::kReadBuffer);
      // A larger buffer is taken only while the inbox is empty, because the old content is not
      // copied over.
      r.inbox.data.reset(new char[r.next_capacity]);
      r.inbox.capacity = r.next_capacity;
    } catch (const std::bad_alloc&) {
      error = KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY;
    }
  }
  char* const into = r.inbox.data.get() + r.inbox.filled;
  const bool held_back = effective_priority < KIV_HTTP_PRIORITY_NORMAL;
  // A session held back takes its reads in the first size, each after a pause, however large the buffer has grown.
  const size_t room = std::min(r.inbox.capacity - r.inbox.filled, held_back ? kReadSize : kLargestRead);
  if (error != KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY && connection && connection->stream && room > 0) {
    error = held_back ? connection->stream->ReadLater(30, into, room, TransferTimeout(request), done)
                      : connection->stream->Read(into, room, TransferTimeout(request), done);
  }
  if (!error) {
    r.reading = true;
    // While a job runs, the session waits on the job, which must end before the response can.
    waiting_on_socket = !r.parsing;
    return;
  }
  if (r.parsing) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_write_body_finish, _start_recv_response failed, id=%u, err=%d", id,
                 static_cast<int>(error));
    // A job is using the response, so the error is only noted. FinishCheck acts on it after the
    // bytes already received are stored.
    r.read_error = error;
    return;
  }
  waiting_on_socket = false;
  if (again) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_write_body_finish, _start_recv_response failed, id=%u, err=%d", id,
                 static_cast<int>(error));
    // Goes through the response, so that a file opened for the body is closed and dealt with.
    FinishResponse(error);
    return;
  }
  // Receiving could not begin: nothing was read, nothing was opened, and the session ends with the code.
  KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "http_recv_response, _start_recv_response failed, id=%d, err=%d",
               static_cast<int>(id), static_cast<int>(error));
  KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_http_send_request_result, _init_download_target failed, id=%u, err=%d.", id,
               static_cast<int>(error));
  Complete(error);
}

// Takes the result of a read in one of two situations. Beside a running job it only records what
// came, since the job is using the response; otherwise it ends the response or starts the next
// job. A count of 0 is the end of the stream.
void KivHttpSession::OnRead(uint32_t error, size_t count) {
  Response& r = *response;
  if (r.parsing) {
    // Read beside a job: kept for when it is done, and read on while there is room.
    if (error != 0) {
      r.read_error = error;
    } else if (count == 0) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_on_recv_response, read==0, connection closed, id=%u", id);
      connection.reset();
      r.ended = true;
    } else {
      r.any_bytes = true;
      r.inbox.filled += count;
      // Reading stops when the inbox is full and resumes after the job, so a slow disk holds the
      // sender back instead of filling memory.
      if (r.inbox.filled < r.inbox.capacity) ReadMore(true);
      ReadBesideJob(count);
    }
    return;
  }
  if (cancel) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_on_recv_response_result, canceled, id=%u", id);
    FinishResponse(KIV_HTTP_ERROR_CODE_CANCEL);
    return;
  }
  if (error != 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_recv_response_result, failed, id=%u, result=%d", id, static_cast<int>(error));
    FinishResponse(error);
    return;
  }
  if (count == 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_on_recv_response, read==0, connection closed, id=%u", id);
    connection.reset();
    r.ended = true;
  } else {
    r.any_bytes = true;
    // Added behind what is there already, since the inbox may still hold bytes read beside the
    // last job.
    r.inbox.filled += count;
  }
  StartParse();
}

void KivHttpSession::StartParse() {
  Response& r = *response;
  // A read that waits writes into the inbox, which the job is about to take: it waits for the next one instead.
  StopReading();
  // The job gets the filled buffer and later reads get the other, so the two do not touch the same
  // memory. The job's buffer is marked empty when it is done.
  std::swap(r.inbox, r.parsed);
  const char* const data = r.parsed.data.get();
  const size_t count = r.parsed.filled;
  const bool at_end = r.ended;
  // Records whether this job knows of the end of the stream. If the end arrives while it runs,
  // FinishCheck sees the difference and starts one more job.
  r.end_parsed = at_end;
  // A completely filled buffer suggests that more is waiting, so the next ones double: 32768,
  // 65536, 131072, then 262144, where it stays.
  if (count == r.parsed.capacity) r.next_capacity = std::min(r.parsed.capacity * 2, kLargestRead);
  const bool at_once = ReceivesIntoMemory();
  // Once the head is in, the body is read beside the job that stores what came before: network and file work overlap.
  // The head's own job comes first, so that an answer that one read holds reads no further.
  const bool read_beside = !at_once && r.parse_state == 2 && !at_end && connection;
  // Set before Work, because a job done at once runs its continuation inside the call and clears
  // it there.
  r.parsing = true;
  if (!Work(
          [this, data, count, at_end] {
            // Memory that runs out while an answer is parsed or stored, in a header's text or a decoder's block, ends
            // the attempt as the session's own buffers do, rather than the process.
            try {
              ParseAndWrite(data, count, at_end);
            } catch (const std::bad_alloc&) {
              response->job_error = KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY;
            }
          },
          [this](int status) {
            response->parsing = false;
            response->parsed.filled = 0;
            AfterParse(status);
          },
          at_once)) {
    r.parsing = false;
    r.parsed.filled = 0;
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_recv_response, _start_parse_response_work failed, id=%u", id);
    FinishResponse(KIV_HTTP_ERROR_CODE_FAIL_PARSE_RESPONSE);
    return;
  }
  // A job done at once may have ended the response, or the attempt; a queued one has not begun to touch it.
  if (read_beside && !r.reading) ReadMore(true);
}

// Withdraws a pending read, so that it can no longer write into a buffer that is about to change
// hands or go away.
void KivHttpSession::StopReading() {
  if (!response || !response->reading) return;
  response->reading = false;
  if (connection && connection->stream) connection->stream->AbandonRead();
}

// The body of the parse job: feeds one buffer to the parser and stores what came out of it. It
// reports through job_error and parse_state, which AfterParse reads.
void KivHttpSession::ParseAndWrite(const char* data, size_t count, bool at_end) {
  Response& r = *response;
  // Done once per answer; the parser then keeps its place from one read to the next.
  if (!r.parser_ready) {
    http_parser_init(&r.parser, HTTP_RESPONSE);
    r.parser.data = this;
    r.parser_ready = true;
  }
  // The spans point into the buffer of an earlier read, which may since have been filled anew.
  r.spans.clear();
  if (count > 0 && !r.paused) {
    const size_t used = http_parser_execute(&r.parser, &Settings(), data, count);
    // A callback has already recorded why it stopped, so the parser's own error adds nothing.
    if (r.job_error) return;
    if (HTTP_PARSER_ERRNO(&r.parser) == HPE_PAUSED) {
      r.paused = true;
      // Bytes behind a finished answer belong to no request, and Complete then keeps the
      // connection out of the pool.
      r.surplus = r.parse_state == 3 && used != count;
    } else if (used != count)
      r.parse_state = 4;
  }
  // The end of the stream ends a body that only the end of the stream delimits.
  if (at_end && !r.paused && r.parse_state == 2) http_parser_execute(&r.parser, &Settings(), nullptr, 0);
  if (r.job_error || r.parse_state < 2 || r.parse_state == 4) return;
  // The same answers that FinishCheck ends at their head: no target is opened and nothing is
  // stored for them.
  const bool skipped = r.status == 304 || r.status == 416 || (is_redirect_status(r.status) && !request.redirect_body);
  if (effective_method == KIV_HTTP_METHOD_HEAD || skipped) return;
  // No more of the body will come, so what was held back for a larger write must go out now.
  const bool flush = r.parse_state == 3 || at_end;
  // A decoded body was handed on block by block while it was parsed; what was all handed on needs nothing more.
  if (r.encoding != 0 && r.target_ready && r.pending.length == 0) return;
  r.job_error = WriteBody(flush);
  r.spans.clear();
}

// Hands new body bytes to the digest and to the callback, and to the file or to memory.
// decoded_bytes counts what was produced, handed_bytes what was passed on and file_bytes what is
// on disk. It is called for each decoded block and once more at the end of a read.
uint32_t KivHttpSession::WriteBody(bool flush) {
  Response& r = *response;
  if (!r.target_ready) {
    // The target is prepared when the first body arrives, so an answer without one opens no file.
    // The mark is set first, so that a failure is not tried again.
    r.target_ready = true;
    if (const uint32_t error = InitDownloadTarget()) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_work_write_body, _init_download_target failed, id=%d, err=%d",
                   static_cast<int>(id), static_cast<int>(error));
      return error;
    }
  }
  // A body in one piece is handed on from the read's buffer. Pieces of a chunked one are gathered first, so that the
  // caller sees each read's bytes in one call, as always.
  const bool one_piece = r.spans.size() == 1 && r.spans.front().second == r.decoded_bytes - r.handed_bytes;
  if (!one_piece && !r.spans.empty()) {
    for (const auto& [at, length] : r.spans) {
      if (!http_buf_append(&r.pending, at, static_cast<int32_t>(length))) return KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY;
    }
    r.spans.clear();
  }
  const char* const span = r.spans.empty() ? nullptr : r.spans.front().first;
  const size_t span_length = r.spans.empty() ? 0 : r.spans.front().second;
  // Copies the span into `pending`, for bytes that must outlive the read's buffer.
  const auto gather_span = [&] {
    const bool kept = span_length == 0 || http_buf_append(&r.pending, span, static_cast<int32_t>(span_length));
    r.spans.clear();
    return kept;
  };
  // With nothing to write the file is left alone even on a flush; FinishResponse closes it if it
  // is still open.
  if (r.pending.length == 0 && span_length == 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_work_write_body, no data to write, return, sid=%d", static_cast<int>(id));
    return 0;
  }
  const bool wanted = IsWanted(r.status, request.body_for_any_status);
  // With 50000 bytes decoded and 32768 handed on, 17232 are new. Bytes that wait in `pending` for
  // a larger write are not counted again.
  const uint64_t fresh = r.decoded_bytes - r.handed_bytes;
  if (fresh > 0) {
    if (!r.started_download && wanted) {
      r.started_download = true;
      // A part that starts elsewhere than asked, from byte 0 when no range was asked, would put its bytes in the
      // wrong place; and one that nobody asked for and that ends before the resource does is no whole body either.
      const bool unasked = asked_start == 0 && asked_end == 0;
      // If 1000 onwards was asked for and the 206 starts at 0, writing it would put the start of
      // the resource behind the part already there.
      if (r.status == 206 && ((asked_end >= -1 && r.range_start != static_cast<uint64_t>(asked_start)) ||
                              (unasked && r.range_total != 0 && r.range_end + 1 != r.range_total)))
        return KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR;
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO,
                   "_work_write_body, download_start_callback, id=%u, range-start=%s, range-end=%s, "
                   "content-length=%s",
                   id, Decimal(static_cast<uint64_t>(asked_start)).c_str(),
                   Decimal(static_cast<uint64_t>(asked_end)).c_str(), Decimal(r.content_length).c_str());
      if (on_download_start)
        on_download_start(this, user, current_url.c_str(), static_cast<uint64_t>(asked_start),
                          static_cast<uint64_t>(asked_end), r.content_length);
    }
    // What was decoded is either still pending or already in the file, and nothing is handed on twice.
    const uint64_t pending = static_cast<uint64_t>(r.pending.length) + span_length;
    // Once something is in the file, the file and the waiting bytes must add up to all that was
    // decoded: 40000 on disk and 10000 waiting for 50000 decoded. The file may not hold more than
    // was handed on.
    if (r.decoded_bytes < r.handed_bytes || r.decoded_bytes < r.file_bytes ||
        (r.file_bytes > 0 && (r.decoded_bytes != pending + r.file_bytes || r.file_bytes > r.handed_bytes))) {
      KIV_HTTP_ASSERT(false);
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_work_write_body, invalid offset, buffer=%s, file=%s, total=%s, id=%u.",
                   Decimal(pending).c_str(), Decimal(r.file_bytes).c_str(), Decimal(r.decoded_bytes).c_str(), id);
      return KIV_HTTP_ERROR_CODE_FAIL_OTHER;
    }
    // The fresh bytes are the read's span, or the tail of the pending buffer for a decoded body.
    const char* chunk = span ? span : r.pending.data + r.pending.length - fresh;
    // Fed with the new bytes alone, so each byte enters the digest once and in order, also when it
    // waits for its write.
    if (request.md5) md5_update(&r.md5, chunk, fresh);
    bool taken = false;
    if (on_data && wanted) {
      // The offset counts from body_base, so that a part of a resource is reported at its place in
      // the whole.
      on_data(this, user, r.body_base + r.handed_bytes, chunk, static_cast<int32_t>(fresh));
      taken = true;
    }
    // From here the bytes count as handed on, whether they end in a file, in memory or only with
    // the callback.
    r.handed_bytes = r.decoded_bytes;
    if (r.file < 0) {
      if (!taken) {
        if (!r.body.data) {
          // The expected length plus some room avoids moving the buffer as it grows: 5000
          // announced reserves 6024. An unknown length reserves 131072, and a huge one no more
          // than 1048576, since the server may claim anything.
          const uint64_t reserve = r.content_length ? std::min<uint64_t>(r.content_length + 1024, 1 << 20) : 131072;
          if (!http_buf_reserve(&r.body, static_cast<int32_t>(reserve))) return KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY;
        }
        // A download to a file keeps in memory only the start of an answer that does not go there, such as an error
        // page: enough to read what it says, and never what a few compressed bytes may decode to.
        const bool to_file = !request.target_file.empty() || request.save_to_file;
        const size_t room =
            to_file ? kKeptOfAnotherAnswer - std::min(kKeptOfAnotherAnswer, size_t(r.body.length)) : SIZE_MAX;
        // The gathered bytes come before the span, so they get the room first and the span takes
        // what is left.
        const size_t gathered = std::min(room, size_t(r.pending.length));
        if (!http_buf_append(&r.body, r.pending.data, static_cast<int32_t>(gathered)) ||
            !http_buf_append(&r.body, span, static_cast<int32_t>(std::min(room - gathered, span_length))))
          return KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY;
      }
      r.spans.clear();
      http_buf_resize(&r.pending, 0);
    }
  }
  // What is not yet on disk: the gathered bytes plus a span that has not been copied.
  const size_t waiting = static_cast<size_t>(r.pending.length) + (r.spans.empty() ? 0 : span_length);
  // Up to 32768 bytes are held back for a larger write, unless no more will come.
  if (r.file >= 0 && (waiting > kReadSize || (flush && waiting > 0))) {
    // Gathered bytes first, then the span, in one write.
    uv_buf_t buffers[2];
    unsigned count = 0;
    if (r.pending.length > 0) buffers[count++] = uv_buf_init(r.pending.data, static_cast<unsigned>(r.pending.length));
    if (!r.spans.empty() && span_length > 0)
      buffers[count++] = uv_buf_init(const_cast<char*>(span), static_cast<unsigned>(span_length));
    const int written = Refused(TestHooks::FileStep::kWrite)
                            ? UV_ENOSPC
                            : WriteAt(r.file, buffers, count, static_cast<int64_t>(r.file_base + r.file_bytes));
    // A write that stores less than it was given is a failure, since the rest would be missing
    // from the file.
    if (written < 0 || static_cast<size_t>(written) != waiting) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_work_write_body, id=%u, err=%d, %s", id, written,
                   written < 0 ? uv_strerror(written) : "short write");
      return KIV_HTTP_ERROR_CODE_FAIL_WRITE_RESPONSE_FILE;
    }
    // Counted after success only; the next write's position is file_base plus this.
    r.file_bytes += static_cast<uint64_t>(written);
    r.spans.clear();
    http_buf_resize(&r.pending, 0);
  } else if (r.file >= 0 && !gather_span()) {
    // Small reads are gathered into larger writes.
    return KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY;
  }
  if (flush && r.file >= 0) {
    // Closed in the job rather than on the loop, and checked, because the system may report a
    // failed write only at this point.
    if (const int closed = CloseDownloadFile(r.file); closed < 0) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_write_body_result, uv_fs_close failed, id=%u, err=%d, %s.", id, closed,
                   uv_strerror(closed));
      return KIV_HTTP_ERROR_CODE_FAIL_OTHER;
    }
  }
  return 0;
}

// Back on the loop after a parse job, decides whether the attempt is over. The order matters: a
// job that did not finish left nothing usable, a cancel comes before errors of the content, and
// the precise job_error comes before the parser's general state.
void KivHttpSession::AfterParse(int status) {
  Response& r = *response;
  // Copied while no job is running, so that the announced length can be read without touching the
  // response.
  announced_length = r.content_length;
  if (status < 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_after_work_parse_response, id=%u, error=%d", id, status);
    FinishResponse(status == kJobOutOfMemory ? uint32_t{KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY}
                                             : uint32_t{KIV_HTTP_ERROR_CODE_FAIL_PARSE_RESPONSE});
  } else if (cancel) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_after_work_parse_response, canceled, id=%u", id);
    FinishResponse(KIV_HTTP_ERROR_CODE_CANCEL);
  } else if (r.job_error) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_after_work_write_body, work fail, id=%d, result=%d", static_cast<int>(id),
                 static_cast<int>(r.job_error));
    FinishResponse(r.job_error);
  } else if (r.parse_state == 4) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_after_work_parse_response, recv state error, id=%u", id);
    FinishResponse(KIV_HTTP_ERROR_CODE_FAIL_PARSE_RESPONSE);
  } else {
    FinishCheck();
  }
}

// Chooses among an answer that is complete, bytes still to parse, another read and a connection
// that ended too early. It must run with no job under way, since it may start the next one.
void KivHttpSession::FinishCheck() {
  Response& r = *response;
  const bool head_done = r.parse_state >= 2;
  // A compressed body is complete only where its stream ends.
  const auto decoded = [&r] {
    return r.encoding != 0 && r.wire_bytes > 0 && !r.inflater.ended ? uint32_t{KIV_HTTP_ERROR_CODE_FAIL_PARSE_RESPONSE}
                                                                    : 0u;
  };
  if (effective_method == KIV_HTTP_METHOD_HEAD && head_done) {
    r.wire_bytes = 0;
    FinishResponse(0);
  } else if (head_done &&
             (r.status == 304 || r.status == 416 || (is_redirect_status(r.status) && !request.redirect_body))) {
    // The head alone decides these, so the response ends although its body may still be on the
    // way; such a connection is not pooled unless the parser also reached the end.
    FinishResponse(0);
  } else if (r.parse_state == 3) {
    // The last WriteBody flushed the body, so the buffer only holds memory by now.
    http_buf_resize(&r.pending, 0);
    // Bytes past the end of the answer were asked by no request: the connection carries no other.
    if (r.inbox.filled > 0) connection.reset();
    FinishResponse(decoded());
  } else if (r.inbox.filled > 0 || (r.ended && !r.end_parsed)) {
    // Comes before the read error below, so bytes that arrived ahead of the error are still parsed
    // and may even complete the answer.
    StartParse();
  } else if (r.read_error) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_recv_response_result, failed, id=%u, result=%d", id,
                 static_cast<int>(r.read_error));
    FinishResponse(r.read_error);
  } else if (connection) {
    // A read begun beside the job is still waiting, and with the job over the session now waits on
    // it. The flag lets a cancel end that wait.
    if (r.reading)
      waiting_on_socket = true;
    else
      ReadMore(true);
  } else if (head_done && !r.has_content_length && !r.chunked) {
    // Without a length and without chunks, closing the connection is how the server marks the end
    // of the body.
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO,
                 "_on_write_body_finish, connection closed, recving body and content-length is 0, consider it as "
                 "finished, id=%u, recv-len=%s",
                 id, Decimal(r.wire_bytes).c_str());
    FinishResponse(decoded());
  } else {
    // A length or chunks announced more than came, or the head itself is incomplete, so the closed
    // connection counts as a failure.
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR,
                 "_on_write_body_finish, connection closed, connection is broken before finishing receiving, id=%u, "
                 "recv-state=%d, status-code=%d, content-length=%d, recv-len=%s",
                 id, r.parse_state, static_cast<int>(r.status), static_cast<int>(r.content_length),
                 Decimal(r.wire_bytes).c_str());
    FinishResponse(KIV_HTTP_ERROR_CODE_FAIL_RECV);
  }
}

// Ends the answer of this attempt: stops reading, finishes the digest, closes the file and passes
// the result on. No parse job may be running, because the response is changed here.
void KivHttpSession::FinishResponse(uint32_t result) {
  Response& r = *response;
  StopReading();
  // A digest of part of a body would be misleading, so it is finished only on success.
  if (result == 0 && request.md5) md5_final(r.digest, &r.md5);
  if (r.file >= 0) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_notify_recv_response_result, response->recv_file_id != 0, id=%d",
                 static_cast<int>(id));
    // A failed close turns a success into a failure but does not hide an earlier error.
    if (const int closed = CloseDownloadFile(r.file); closed < 0 && result == 0) {
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_write_body_result, uv_fs_close failed, id=%u, err=%d, %s.", id, closed,
                   uv_strerror(closed));
      result = KIV_HTTP_ERROR_CODE_FAIL_OTHER;
    }
  }
  r.result = result;
  // Without a final path there is no file to put in place or give up, and the result can be judged
  // directly.
  if (r.final_path.empty()) {
    OnReceiveResult(result);
    return;
  }
  PlaceFile(result);
}

void KivHttpSession::OnReceiveResult(uint32_t error) {
  if (CheckCancel()) return;
  if (error == 0) {
    ticks[kRecvEnd] = Now();
    ApplyStatusRules();
    return;
  }
  // Only a request that the server cannot have taken up is sent again: one on a kept connection that the server
  // closed or reset before any byte of an answer. After a time-out the request may be under way at the server.
  const bool dropped = error == KIV_HTTP_ERROR_CODE_FAIL_RECV || error == KIV_HTTP_ERROR_CODE_FAIL_SEND;
  if (connection_reused && dropped && !(response && response->any_bytes)) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_http_recv_response_result, fail, retry, id=%d, err=%d, reuse-count=%d",
                 static_cast<int>(id), static_cast<int>(error), connection ? connection->reuse_count : -1);
    // The retry opens a new connection, since other pooled ones to this server may be just as
    // dead.
    request.no_pool = true;
    Retry(error);
    return;
  }
  KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_http_recv_response_result, fail, id=%d, err=%d", static_cast<int>(id),
               static_cast<int>(error));
  Complete(error);
}

// Maps the status of a completely received answer to the session's result, a retry or a redirect.
void KivHttpSession::ApplyStatusRules() {
  if (CheckCancel()) return;
  const Response& r = *response;
  switch (r.status) {
    case 200:
      // Compared with the bytes on the wire, not the decoded ones, because the header gives the
      // compressed size. A length of 0 is not compared.
      if (effective_method != KIV_HTTP_METHOD_HEAD && r.has_content_length && r.content_length != 0 &&
          r.content_length != r.wire_bytes) {
        KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_recv_finish, invalid content length, url=%s, length=%d, recv_size=%d",
                     MaskedUrl(current_url).c_str(), static_cast<int>(r.content_length),
                     static_cast<int>(r.wire_bytes));
        Complete(KIV_HTTP_ERROR_CODE_INVALID_CONTENT_LENGTH);
      } else {
        Complete(0);
      }
      return;
    case 206:
      Complete(0);
      return;
    case 304:
      // 304 is an answer the caller asked for with its conditions, but it brings no body, so it is
      // reported with a code of its own.
      Complete(KIV_HTTP_ERROR_CODE_NOT_MODIFIED);
      return;
    case 416:
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO,
                   "_on_recv_finish, status_code == HTTP_STATUS_REQUEST_RANGE_NOT_SATISFIABLE, try again without "
                   "range, id=%d",
                   static_cast<int>(id));
      // The file that was resumed stays until the whole answer that the retry asks for is complete.
      if (request.resume && !request.target_file.empty()) resume_refused_ = true;
      // If the second attempt gets a 416 as well, Retry ends the session with this code.
      Retry(KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR);
      return;
    default:
      break;
  }
  if (!is_redirect_status(r.status)) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_on_recv_finish, default error handler, id=%u, status_code=%d", id,
                 static_cast<int>(r.status));
    // Covers 404 and 500 but also 204: the code is an error, while the status and a body that was
    // kept stay with the response.
    Complete(KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR);
    return;
  }
  // Eleven redirects are followed, at counts 0 to 10; the twelfth ends the session, which stops
  // servers that point at each other.
  if (redirect_count >= 11) {
    Complete(KIV_HTTP_ERROR_CODE_TOO_MANY_REDIRECT);
    return;
  }
  if (r.location.empty()) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_on_recv_finish, redirect without location set, notify error, id=%d",
                 static_cast<int>(id));
    Complete(KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR);
    return;
  }
  if (!on_redirect) {
    RestartAtLocation();
    return;
  }
  // Copies for the job, so the callback does not depend on strings that the session may change.
  const std::string location = r.location, url = current_url;
  if (!Work([this, location, url] { on_redirect(this, user, location.c_str(), url.c_str()); },
            [this](int status) {
              if (status < 0) {
                KIV_HTTP_ASSERT(status == kJobOutOfMemory);
                Complete(JobFailure(status));
              } else {
                RestartAtLocation();
              }
            })) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_async_notify_redirect, uv_queue_work failed, id=%d", static_cast<int>(id));
    Complete(KIV_HTTP_ERROR_CODE_FAIL_QUEUE_WORK);
  }
}

// The location is copied out first, because StartConnect drops the response that holds it. The
// raised count tells BuildHeader that the caller's Host no longer applies.
void KivHttpSession::RestartAtLocation() {
  previous_url = current_url;
  current_url = response->location;
  ++redirect_count;
  StartConnect();
}

void KivHttpSession::Retry(uint32_t error) {
  // The count belongs to the session, not to the URL, so a 416 and a dropped connection share one
  // retry even across redirects. The first call makes it 1 and starts over; the second makes it 2
  // and ends with the error.
  ++retry_count;
  if (retry_count < 2) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_start_retry, session id=%d, error=%d, retry-count=%d", static_cast<int>(id),
                 static_cast<int>(error), retry_count);
    StartConnect();
    return;
  }
  KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_start_retry, too many retry, notify fail, retry count=%d/%d", retry_count, 1);
  Complete(error);
}

// --- Completion ------------------------------------------------------------------------------------------------------

void KivHttpSession::Complete(uint32_t code) {
  // Several paths may report an end, such as a cancel and a read error. The first one wins and the
  // rest do nothing.
  if (completed) return;
  completed = true;
  waiting_on_socket = false;
  Stats& stats = Modules().stats;
  // The rates as "%.2f" writes them in the C locale, whatever the host's.
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "Session-Stat: down-rate=%s, up-rate=%s, down-bytes=%s, up-bytes=%s",
               FormatFixed(stats.DownRate(), 2).c_str(), FormatFixed(stats.UpRate(), 2).c_str(),
               Decimal(stats.Received()).c_str(), Decimal(stats.Sent()).c_str());
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "Session-Queue: alive=%d, max-alive=%d, total=%d", stats.Alive(), stats.MaxAlive(),
               static_cast<int>(stats.Started()));
  session_timer.Close();
  // A time-out and exhausted memory end the session through `cancel`, and the flags restore the
  // real reason. The time-out is looked at first, so it wins if both are set.
  if (code == KIV_HTTP_ERROR_CODE_CANCEL && timed_out) code = KIV_HTTP_ERROR_CODE_SESSION_TIMEOUT;
  if (code == KIV_HTTP_ERROR_CODE_CANCEL && out_of_memory_) code = KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY;
  result = static_cast<int32_t>(code);
  // Matches SessionStarted in Start; a session that ended in the queue has no start tick and was
  // not counted.
  if (ticks[kStarted]) stats.SessionEnded();

  // Besides a success and a 304, an answer of another success status that the session has no use for, such as a 204,
  // leaves the connection fit for the next request. An error status may come from a server in trouble.
  if (response && (code == 0 || code == 1 || response->status / 100 == 2)) {
    const Response& r = *response;
    if (r.keep_alive != 1)
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_notify_download_complete, connection is not keep-alive, sid=%d",
                   static_cast<int>(id));
    // Only a connection whose answer was read to its end, and nothing after it, can carry another.
    const bool whole = r.parse_state == 3 || (effective_method == KIV_HTTP_METHOD_HEAD && r.parse_state >= 2);
    if ((request.keep_alive_force || r.keep_alive == 1) && whole && !r.surplus && connection && connection->stream &&
        connection->stream->IsOpen() && !connection->stream->HeardUnasked()) {
      Connection& kept = *connection;
      // A read left pending would report to this session after the connection has gone to another.
      kept.stream->AbandonRead();
      // The request's own limit comes first, then the server's, then the default. The idle time
      // below follows the same order.
      kept.max_reuse = request.keep_alive_max >= 1 ? request.keep_alive_max
                       : r.keep_alive_max != 0     ? r.keep_alive_max
                                                   : static_cast<int32_t>(default_keep_alive_reuse.load());
      kept.idle_time = request.keep_alive_idle >= 1 ? request.keep_alive_idle
                       : r.keep_alive_timeout != 0  ? r.keep_alive_timeout
                                                    : 10000;
      Modules().pool.Add(std::move(connection));
    }
  }
  // Empty already if the connection went to the pool; otherwise this closes it.
  connection.reset();
  if (response) CloseFile(response->file);
  // Nothing changes the answer or the current URL from here on, so other threads may read them.
  answer_final.store(true, std::memory_order_release);

  // Logs the result and tells the caller. The callback is taken out before it is called, so that
  // it runs once.
  const auto report = [this] {
    const uint32_t code = static_cast<uint32_t>(result);
    // The lines are formatted with memory that may have run out; the caller hears of the end all the same.
    try {
      Allocating(TestHooks::Allocation::kCompletionLog);
      LogResult(code);
    } catch (const std::bad_alloc&) {
    }
    if (const KivHttpCompleteCallback callback = std::exchange(on_complete, nullptr)) callback(this, user, code);
  };
  // Normally runs on a worker, so that the caller's code does not hold up the loop; AfterComplete
  // follows on the loop.
  if (!Work(report, [this](int) { AfterComplete(); })) {
    KIV_HTTP_ASSERT(false);
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_async_notify_download_complete, uv_queue_work failed, id=%u, result=%d", id,
                 result);
    // Without a job both steps run here, so the session may be deleted when Complete returns.
    report();
    AfterComplete();
  }
}

void KivHttpSession::LogResult(uint32_t code) const {
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "download result, id=%u, err=0x%x(%d) %s, status-code=%d, url=%s", id, code,
               static_cast<int>(code), error_code_name(code), response ? static_cast<int>(response->status) : 0,
               MaskedUrl(request.url).c_str());
  const uint64_t now = Now();
  const auto phase = [&](int from, int to) -> unsigned {
    // A phase that was not reached counts as 0 ms, and one that began but did not end is measured
    // up to now. A session cancelled 200 ms into its connect shows connect=200 and send=0.
    if (!ticks[from]) return 0;
    return static_cast<unsigned>((ticks[to] ? ticks[to] : now) - ticks[from]);
  };
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO,
               "perf stat: id=%d, url=%s, total=%u ms, start=%u ms, queue=%u ms, connect=%u ms, send=%u ms, recv=%u "
               "ms",
               static_cast<int>(id), MaskedUrl(current_url).c_str(), static_cast<unsigned>(now - ticks[kSent]),
               static_cast<unsigned>(ticks[kSent] - ticks[kCreated]), phase(kQueued, kStarted),
               phase(kConnectStart, kConnectEnd), phase(kSendStart, kSendEnd), phase(kRecvStart, kRecvEnd));
}

void KivHttpSession::AfterComplete() {
  // The task manager hears of the end only after the caller's callback has returned, so a place in
  // the queue is held until then.
  if (task_manager) task_manager->OnComplete(this);
  // The flag may have been set by RequestClose during the completion callback, which could not
  // delete the session while its job was pending.
  const bool close = close_requested;
  if (live_) {
    live_ = false;
    SessionFinished(this);
  }
  // Must stay the last use of the session, after the bookkeeping above has let go of it.
  if (close) delete this;
}
