/*
 * Holds HTTP sessions in waiting lists by kind and priority and starts them up to a limit that
 * counts downloads and uploads separately. Add files a session and has Schedule run, StartSession
 * moves it to the running list of its kind, and OnComplete takes it out and lets the next one in.
 * A timer rereads the limit every second and adjusts the effective priority of running downloads.
 * The life cycle goes one way: once Stop has run, Start and Add refuse, and the lists only drain.
 */
#include <algorithm>

#include "net/kivHTTPClient/Client.h"

namespace Kiv::Http {
namespace {

// The index of a kind's first list; its high, normal, low and running lists follow in that order.
// A normal download waits in list 4 + 1 = 5 and runs in list 4 + 3 = 7.
constexpr int kDownload = 4;
constexpr int kUpload = 0;

int KindOf(const KivHttpSession* session) {
  return session->request.method == KIV_HTTP_METHOD_POST ? kUpload : kDownload;
}

// Any value other than high and low counts as normal, so the result stays within a kind's three
// waiting lists.
int ClassOf(int32_t priority) {
  return priority == KIV_HTTP_PRIORITY_HIGH ? 0 : priority == KIV_HTTP_PRIORITY_LOW ? 2 : 1;
}

}  // namespace

TaskManager::TaskManager() : max_running_(static_cast<int32_t>(max_running_setting.load())) {}

bool TaskManager::Start() {
  if (stopping_) return false;
  if (started_) return true;
  if (!get_uv_loop()) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "start_task_mgr, get_uv_loop failed.");
    return false;
  }
  if (!timer_.Start(
          1000, [this] { Tick(); }, 1000)) {
    if (timer_.init_failed)
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "start_task_mgr, uv_timer_init failed, ret=%d, %s.", timer_.last_error,
                   uv_strerror(timer_.last_error));
    else
      KIV_HTTP_LOG(KIV_HTTP_LOG_ERROR, "start_task_mgr, uv_timer_start failed, ret=%d, %s.", timer_.last_error,
                   uv_strerror(timer_.last_error));
    return false;
  }
  started_ = true;
  return true;
}

bool TaskManager::Add(KivHttpSession* session) {
  KIV_HTTP_ASSERT(is_loop_thread());
  if (!started_ || stopping_) return false;
  const int list = KindOf(session) + ClassOf(session->request.priority);
  auto& target = lists_[list];
  // The iterator is kept so that the session can later be moved or erased without a search.
  // Inserting at the front lets a newer session overtake those of its own class that already wait.
  session->task_position =
      session->request.queue_at_tail ? target.insert(target.end(), session) : target.insert(target.begin(), session);
  session->task_list = list;
  session->queued = true;
  session->task_manager = this;
  async_run([this] { Schedule(); });
  return true;
}

void TaskManager::StartSession(KivHttpSession* session, int kind) {
  auto& running = lists_[kind + kRunning];
  // Splicing moves the node itself, so task_position stays valid. The list index must change
  // before Start, because a session that completes inside Start is erased by OnComplete from the
  // list named there.
  running.splice(running.end(), lists_[session->task_list], session->task_position);
  session->task_list = kind + kRunning;
  session->Start();
}

// High sessions start whatever the limit, yet they count towards it: with a limit of 4 and 5 high
// ones running, normal and low ones wait. The size is read anew on each turn, since starting a
// session lengthens the list and a completion shortens it.
void TaskManager::RunKind(int kind) {
  auto& running = lists_[kind + kRunning];
  while (!lists_[kind + kHigh].empty()) StartSession(lists_[kind + kHigh].front(), kind);
  for (const int level : {kNormal, kLow}) {
    while (!lists_[kind + level].empty() && static_cast<int32_t>(running.size()) < max_running_)
      StartSession(lists_[kind + level].front(), kind);
  }
}

void TaskManager::Schedule() {
  if (!started_) return;
  KIV_HTTP_LOG(KIV_HTTP_LOG_INFO,
               "_schedule_task:\nmax-running-count=%d\ndownload: running=%d, high=%d, normal=%d, low=%d\nupload: "
               "running=%d, high=%d, normal=%d, low=%d",
               max_running_, static_cast<int>(lists_[7].size()), static_cast<int>(lists_[4].size()),
               static_cast<int>(lists_[5].size()), static_cast<int>(lists_[6].size()),
               static_cast<int>(lists_[3].size()), static_cast<int>(lists_[0].size()),
               static_cast<int>(lists_[1].size()), static_cast<int>(lists_[2].size()));
  RunKind(kDownload);
  RunKind(kUpload);
}

void TaskManager::OnComplete(KivHttpSession* session) {
  // Makes the call harmless for a session that was never added or has already been taken out.
  if (!session->queued) return;
  lists_[session->task_list].erase(session->task_position);
  session->queued = false;
  session->task_list = -1;
  if (started_) {
    Schedule();
  } else if (stopping_) {
    if (Idle())
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "task mgr, stop ok, tick=%d ms", static_cast<int>(Now() - stop_began_));
    else
      KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "task mgr, stopping, download_alive=%d, upload_alive=%d",
                   static_cast<int>(lists_[7].size()), static_cast<int>(lists_[3].size()));
  } else {
    KIV_HTTP_ASSERT(false);
  }
}

void TaskManager::Tick() {
  if (!started_ || stopping_) return;
  // Only the limit is refreshed here. Waiting sessions feel a higher one at the next Schedule.
  max_running_ = static_cast<int32_t>(max_running_setting.load());
  auto& running = lists_[kDownload + kRunning];
  const bool room = static_cast<int32_t>(running.size()) < max_running_;
  bool any_normal = false;
  for (KivHttpSession* session : running) {
    const int32_t priority = session->request.priority;
    if (room) {
      // While there is room nobody needs to yield, so even low sessions are raised to normal.
      session->effective_priority = std::max<int32_t>(priority, KIV_HTTP_PRIORITY_NORMAL);
    } else if (priority >= KIV_HTTP_PRIORITY_HIGH) {
      any_normal = true;
    } else if (session->announced_length <= 2000000) {
      session->effective_priority = KIV_HTTP_PRIORITY_NORMAL;
      any_normal = true;
    } else {
      // With all places taken, a long download below high priority yields to the others. With a
      // limit of 2, one of 50,000,000 drops to low beside one of 10,000, but two of 50,000,000
      // both end at normal below.
      session->effective_priority = KIV_HTTP_PRIORITY_LOW;
    }
  }
  // When every running download is large, none of them is held back.
  if (!room && !any_normal) {
    for (KivHttpSession* session : running)
      session->effective_priority = std::max<int32_t>(session->request.priority, KIV_HTTP_PRIORITY_NORMAL);
  }
}

void TaskManager::Stop() {
  if (stopping_ || !started_) return;
  // Cleared before any session is cancelled, so that completions during the stop do not start
  // waiting sessions through Schedule.
  started_ = false;
  stopping_ = true;
  stop_began_ = Now();
  timer_.Close();
  for (const int kind : {kUpload, kDownload}) {
    // A session may complete inside these calls, so each list is walked on a copy.
    const std::list<KivHttpSession*> running = lists_[kind + kRunning];
    // All are marked before the first is signalled, so none is still unmarked when a signal has
    // its effects.
    for (KivHttpSession* session : running) {
      session->timed_out = false;
      session->cancel = true;
    }
    for (KivHttpSession* session : running) session->OnCancelSignal();
    for (const int level : {kHigh, kNormal, kLow}) {
      // Waiting sessions are started with cancel already set, since they leave the lists only
      // through OnComplete. Each start takes the front one out, which ends the loop.
      while (!lists_[kind + level].empty()) {
        KivHttpSession* session = lists_[kind + level].front();
        session->timed_out = false;
        session->cancel = true;
        StartSession(session, kind);
      }
    }
  }
  if (Idle()) {
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "_start_stop_task_mgr, idle, notify result.");
    KIV_HTTP_LOG(KIV_HTTP_LOG_INFO, "task mgr, stop ok, tick=%d ms", static_cast<int>(Now() - stop_began_));
  }
}

bool TaskManager::Idle() const {
  return std::all_of(std::begin(lists_), std::end(lists_), [](const auto& list) { return list.empty(); });
}

}  // namespace Kiv::Http
