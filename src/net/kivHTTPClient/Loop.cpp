#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "net/kivHTTPClient/Client.h"
#include "net/kivHTTPClient/Stopping.h"
#include "net/kivHTTPClient/TestHooks.h"

namespace Kiv::Http {

std::atomic<uint32_t> max_running_setting = 6;
std::atomic<uint32_t> default_keep_alive_reuse = 0;

namespace {

struct Context {
  uv_loop_t loop;
  std::thread thread;
  std::thread::id thread_id;
  uv_sem_t* startup = nullptr;
  uv_async_t stop;
  uv_async_t queue_signal;
  // Deferred steps run when the callback that deferred them has returned, in the same turn of the loop: before it
  // polls, or after, whichever comes first. Both handles run only while a step waits.
  uv_prepare_t deferred_before_poll;
  uv_check_t deferred_after_poll;
  std::mutex queue_mutex;
  std::vector<std::function<void()>> queue;
  /// Loop thread only.
  std::vector<std::function<void()>> deferred;
  bool deferred_closed = false;
  std::atomic<bool> stopping = false;
  /// Set on the loop thread when the stop flow begins; `stopping` comes earlier, from another thread.
  bool stop_begun = false;
  bool draining_done = false;
  /// Sent sessions whose completion has not yet run out.
  std::unordered_set<KivHttpSession*> live_sessions;
  std::unique_ptr<ClientModules> modules;
  std::unique_ptr<TaskManager> task_manager;
  /// Kept once stopped, for the sessions that still leave it.
  std::unique_ptr<TaskManager> stopped_task_manager;
  std::shared_ptr<OptionStore> options;
  uint64_t serial = 0;
  Workers* workers = nullptr;
};

// The context pointer, which other threads read under the global lock. The loop thread publishes it only once the
// context's handles and modules are set up, so that nothing is posted to a loop that cannot yet take it.
std::shared_mutex global_lock;
Context* context = nullptr;

// The loop thread's own context, from its first act until the stop flow lets go of it: there is one loop thread at a
// time, and no other thread ever has one.
thread_local Context* own_context = nullptr;

// Held while the loop thread runs the last entries of its queue, after which no loop touches a session.
std::mutex final_drain_mutex;

std::atomic<bool> fail_next_start = false;
std::atomic<bool> fail_next_task_manager = false;
uint64_t last_serial = 0;

// The watches of threads that wait on the client's behalf, and whether the client is stopping or stopped: from the
// beginning of a stop until the next start-up.
std::mutex watch_mutex;
std::list<StopWatch*> watches;
bool client_stopping = true;

std::mutex registry_mutex;
std::unordered_map<uint32_t, KivHttpSession*> registry;

std::vector<std::function<void()>> TakeQueue(Context* ctx) {
  std::vector<std::function<void()>> taken;
  std::lock_guard lock(ctx->queue_mutex);
  taken.swap(ctx->queue);
  return taken;
}

/// Runs what was posted to the loop or deferred on it. What belongs to a session has ended that session already when
/// memory ran out in it; anything else is logged, and the loop goes on with the next.
void RunGuarded(const std::function<void()>& function) {
  try {
    function();
  } catch (const std::bad_alloc&) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "_run_loop_task, out of memory");
  }
}

void DrainQueue(uv_async_t* handle) {
  for (auto& function : TakeQueue(static_cast<Context*>(handle->data))) RunGuarded(function);
}

void RunDeferred(Context* ctx) {
  // A step deferred by one of these runs in the same pass, after those before it: deferring only keeps a step off the
  // stack of the code that asked for it. Once the loop has stopped, what is left is dropped.
  while (!ctx->deferred.empty() && !ctx->deferred_closed) {
    std::vector<std::function<void()>> due;
    due.swap(ctx->deferred);
    for (auto& function : due) {
      if (ctx->deferred_closed) break;
      RunGuarded(function);
    }
    // The list's storage serves the next steps, rather than being given back and asked for again at each turn.
    due.clear();
    if (ctx->deferred.empty()) ctx->deferred.swap(due);
  }
  if (ctx->deferred_closed) return;
  uv_prepare_stop(&ctx->deferred_before_poll);
  uv_check_stop(&ctx->deferred_after_poll);
}

void FinishStopping(Context* ctx);

void CheckStopped(Context* ctx) {
  if (!ctx->stop_begun || ctx->draining_done || !ctx->live_sessions.empty()) return;
  ctx->draining_done = true;
  async_run([ctx] { FinishStopping(ctx); });
}

void FinishStopping(Context* ctx) {
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_stop_task_mgr_callback");
  {
    std::lock_guard drain(final_drain_mutex);
    {
      std::unique_lock lock(global_lock);
      context = nullptr;
    }
    own_context = nullptr;
    // Closes that were posted before the context went still free their sessions.
    for (auto& function : TakeQueue(ctx)) function();
  }
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_uninit_flow_finish, we will stop the loop now");
  ctx->modules->pool.Clear();
  CloseWorkers(ctx->workers);
  uv_close(reinterpret_cast<uv_handle_t*>(&ctx->queue_signal), nullptr);
  ctx->deferred_closed = true;
  ctx->deferred.clear();
  uv_close(reinterpret_cast<uv_handle_t*>(&ctx->deferred_before_poll), nullptr);
  uv_close(reinterpret_cast<uv_handle_t*>(&ctx->deferred_after_poll), nullptr);
  uv_stop(&ctx->loop);
}

void OnStop(uv_async_t* handle) {
  auto* ctx = static_cast<Context*>(handle->data);
  if (!KIV_HTTP_ASSERT(handle == &ctx->stop)) return;
  uv_close(reinterpret_cast<uv_handle_t*>(&ctx->stop), nullptr);
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "uninit_flow_start");
  ctx->stop_begun = true;
  // What was posted before the stop began still counts: sends join the queue and are cancelled with it.
  DrainQueue(&ctx->queue_signal);
  ctx->stopped_task_manager = std::move(ctx->task_manager);
  if (ctx->stopped_task_manager) ctx->stopped_task_manager->Stop();
  // Also what runs without the manager, which could not start, ends now rather than by its time-outs. A session may
  // complete inside the call, so the set is walked on a copy.
  const std::vector<KivHttpSession*> live(ctx->live_sessions.begin(), ctx->live_sessions.end());
  for (KivHttpSession* session : live) {
    session->timed_out = false;
    session->cancel = true;
    session->OnCancelSignal();
  }
  CheckStopped(ctx);
}

void LoopThread(Context* ctx) {
  ctx->thread_id = std::this_thread::get_id();
  own_context = ctx;
  uv_loop_init(&ctx->loop);
  ctx->stop.data = ctx->queue_signal.data = ctx->deferred_before_poll.data = ctx->deferred_after_poll.data = ctx;
  uv_async_init(&ctx->loop, &ctx->stop, OnStop);
  uv_async_init(&ctx->loop, &ctx->queue_signal, DrainQueue);
  uv_prepare_init(&ctx->loop, &ctx->deferred_before_poll);
  uv_check_init(&ctx->loop, &ctx->deferred_after_poll);
  ctx->workers = StartWorkers(&ctx->loop);
  ctx->modules = std::make_unique<ClientModules>();
  ctx->task_manager = std::make_unique<TaskManager>();
  if (fail_next_task_manager.exchange(false) || !ctx->task_manager->Start()) ctx->task_manager.reset();
  {
    std::unique_lock lock(global_lock);
    context = ctx;
  }
  uv_sem_post(ctx->startup);

  const int result = uv_run(&ctx->loop, UV_RUN_DEFAULT);
  // Whatever still holds a handle lets go of it, and the close callbacks run before the loop goes.
  ctx->task_manager.reset();
  ctx->stopped_task_manager.reset();
  ctx->modules.reset();
  uv_run(&ctx->loop, UV_RUN_DEFAULT);
  uv_loop_close(&ctx->loop);
  FreeWorkers(ctx->workers);
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "loop_thread, thread exits, ret=%d.", result);
}

Context* LoopContext() {
  if (!KIV_HTTP_ASSERT(is_loop_thread())) return nullptr;
  return own_context;
}

}  // namespace

bool run_event_loop() {
  {
    std::shared_lock lock(global_lock);
    if (context) return true;
  }
  auto ctx = std::make_unique<Context>();
  ctx->options = std::make_shared<OptionStore>();
  ctx->serial = ++last_serial;
  {
    std::lock_guard lock(watch_mutex);
    client_stopping = false;
  }
  uv_sem_t startup;
  uv_sem_init(&startup, 0);
  ctx->startup = &startup;
  try {
    if (fail_next_start.exchange(false))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ctx->thread = std::thread(LoopThread, ctx.get());
  } catch (...) {
    {
      std::lock_guard lock(watch_mutex);
      client_stopping = true;
    }
    uv_sem_destroy(&startup);
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "run_event_loop, _run_loop failed.");
    return false;
  }
  uv_sem_wait(&startup);
  uv_sem_destroy(&startup);
  ctx->startup = nullptr;
  ctx.release();
  return true;
}

void WakeStopWatches();

void stop_event_loop() {
  if (!KIV_HTTP_ASSERT(!is_loop_thread())) return;
  Context* ctx;
  {
    std::unique_lock lock(global_lock);
    ctx = context;
    if (ctx) ctx->stopping = true;
  }
  if (!ctx) return;
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "stop_event_loop start");
  // From here on nothing waits for a thread that may be waiting for this one.
  WakeStopWatches();
  uv_async_send(&ctx->stop);
  ctx->thread.join();
  delete ctx;
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "stop_event_loop ok.");
}

bool async_run_safe(std::function<void()> function, bool only_while_accepting) {
  std::shared_lock lock(global_lock);
  if (!context || (only_while_accepting && context->stopping)) return false;
  {
    std::lock_guard queue_lock(context->queue_mutex);
    context->queue.push_back(std::move(function));
  }
  uv_async_send(&context->queue_signal);
  return true;
}

bool async_run(std::function<void()> function) {
  Context* ctx = LoopContext();
  if (!ctx || ctx->deferred_closed) return false;
  if (ctx->deferred.empty()) {
    uv_prepare_start(&ctx->deferred_before_poll,
                     [](uv_prepare_t* handle) { RunDeferred(static_cast<Context*>(handle->data)); });
    uv_check_start(&ctx->deferred_after_poll,
                   [](uv_check_t* handle) { RunDeferred(static_cast<Context*>(handle->data)); });
  }
  ctx->deferred.push_back(std::move(function));
  return true;
}

bool QueueWork(WorkJob* job) {
  Context* ctx = LoopContext();
  return ctx && QueueWork(ctx->workers, job);
}

uv_loop_t* get_uv_loop() {
  Context* ctx = LoopContext();
  return ctx ? &ctx->loop : nullptr;
}

bool is_loop_thread() { return own_context != nullptr; }

uint64_t LoopSerial() { return own_context ? own_context->serial : 0; }

bool AcceptsSessions() {
  std::shared_lock lock(global_lock);
  return context && !context->stopping;
}

void SessionAccepted(KivHttpSession* session) {
  if (Context* ctx = LoopContext()) ctx->live_sessions.insert(session);
}

void SessionFinished(KivHttpSession* session) {
  if (Context* ctx = LoopContext()) {
    ctx->live_sessions.erase(session);
    CheckStopped(ctx);
  }
}

ClientModules& Modules() {
  if (own_context) return *own_context->modules;
  std::shared_lock lock(global_lock);
  return *context->modules;
}

std::shared_ptr<OptionStore> Options() {
  std::shared_lock lock(global_lock);
  return context ? context->options : nullptr;
}

TaskManager* DefaultTaskManager() {
  Context* ctx = LoopContext();
  return ctx ? ctx->task_manager.get() : nullptr;
}

void DeleteWithoutLoop(KivHttpSession* session) {
  std::lock_guard drain(final_drain_mutex);
  delete session;
}

void RegisterSession(KivHttpSession* session) {
  std::lock_guard lock(registry_mutex);
  registry[session->id] = session;
}

void UnregisterSession(KivHttpSession* session) {
  std::lock_guard lock(registry_mutex);
  registry.erase(session->id);
}

KivHttpSession* FindSession(uint32_t id) {
  std::lock_guard lock(registry_mutex);
  const auto found = registry.find(id);
  return found == registry.end() ? nullptr : found->second;
}

StopWatch::StopWatch(std::function<void()> wake) : wake_(std::move(wake)) {
  std::lock_guard lock(watch_mutex);
  if (client_stopping)
    stopping_ = true;
  else
    position_ = watches.insert(watches.end(), this);
}

StopWatch::~StopWatch() {
  std::lock_guard lock(watch_mutex);
  if (!stopping_) watches.erase(position_);
}

void WakeStopWatches() {
  std::lock_guard lock(watch_mutex);
  client_stopping = true;
  for (StopWatch* watch : watches) {
    watch->stopping_ = true;
    if (watch->wake_) watch->wake_();
  }
  watches.clear();
}

void TestHooks::FailNextLoopStart() { fail_next_start = true; }

void TestHooks::FailNextTaskManagerStart() { fail_next_task_manager = true; }

}  // namespace Kiv::Http
