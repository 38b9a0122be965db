#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "net/kivHTTPClient/Client.h"

// The event library's pool has four workers, which take turns: a job wakes the one that has waited longest, which on
// a machine that has little else to do sleeps on a processor that has gone to rest meanwhile, and waking both costs
// more than most jobs take. So the worker that has just run a job waits a moment for the next one, which the loop hands
// to it directly: a request that follows another finds the same worker, on a processor that is still awake. One worker
// at a time waits so; the others sleep in the pool as before, and take what comes while it is busy.
namespace Kiv::Http {

namespace {

/// How long a worker waits for the next job before it goes back to the pool.
constexpr std::chrono::milliseconds kWaitForNext(5);

}  // namespace

struct Workers {
  uv_loop_t* loop = nullptr;
  /// Tells the loop thread that jobs are done, whose `after` it then runs.
  uv_async_t done;

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<WorkJob*> finished;
  /// No job comes any more, and the loop no longer hears of finished ones.
  bool closed = false;
  /// A worker waits for a job; the job handed to it.
  bool waiting = false;
  WorkJob* handed = nullptr;
};

namespace {

/// The pool's own record of a job, which lives until the pool is done with it, also when the job's owner is gone.
struct PoolJob {
  uv_work_t request;
  Workers* workers;
  WorkJob* first;
};

void Finished(Workers& workers, WorkJob* job) {
  std::lock_guard lock(workers.mutex);
  if (workers.closed) return;
  workers.finished.push_back(job);
  uv_async_send(&workers.done);
}

/// Waits for jobs handed over for as long as they keep coming, and runs each; returns when none came in time, or when
/// another worker waits already.
void WaitForMore(Workers& workers) {
  for (;;) {
    WorkJob* job;
    {
      std::unique_lock lock(workers.mutex);
      if (workers.waiting || workers.closed) return;
      workers.waiting = true;
      workers.changed.wait_for(lock, kWaitForNext, [&] { return workers.handed || workers.closed; });
      workers.waiting = false;
      job = std::exchange(workers.handed, nullptr);
    }
    if (!job) return;
    job->work(job);
    Finished(workers, job);
  }
}

void RunPoolJob(uv_work_t* request) {
  auto* pool_job = static_cast<PoolJob*>(request->data);
  Workers& workers = *pool_job->workers;
  WorkJob* job = pool_job->first;
  job->work(job);
  Finished(workers, job);
  WaitForMore(workers);
}

void AfterPoolJob(uv_work_t* request, int status) {
  auto* pool_job = static_cast<PoolJob*>(request->data);
  // A job that the pool dropped unrun is reported as the pool reports it; one that ran was reported when it ended.
  if (status != 0) pool_job->first->after(pool_job->first, status);
  delete pool_job;
}

void RunFinished(uv_async_t* handle) {
  auto& workers = *static_cast<Workers*>(handle->data);
  std::vector<WorkJob*> jobs;
  {
    std::lock_guard lock(workers.mutex);
    jobs.swap(workers.finished);
  }
  for (WorkJob* job : jobs) job->after(job, 0);
}

}  // namespace

Workers* StartWorkers(uv_loop_t* loop) {
  auto* workers = new Workers;
  workers->loop = loop;
  workers->done.data = workers;
  uv_async_init(loop, &workers->done, RunFinished);
  return workers;
}

void CloseWorkers(Workers* workers) {
  {
    std::lock_guard lock(workers->mutex);
    workers->closed = true;
    uv_close(reinterpret_cast<uv_handle_t*>(&workers->done), nullptr);
  }
  // A worker that waits goes back to the pool, so that the loop does not wait for it to give up.
  workers->changed.notify_all();
}

void FreeWorkers(Workers* workers) { delete workers; }

bool QueueWork(Workers* workers, WorkJob* job) {
  {
    std::unique_lock lock(workers->mutex);
    if (workers->waiting && !workers->handed) {
      workers->handed = job;
      lock.unlock();
      workers->changed.notify_one();
      return true;
    }
  }
  auto* pool_job = new PoolJob{{}, workers, job};
  pool_job->request.data = pool_job;
  if (uv_queue_work(workers->loop, &pool_job->request, RunPoolJob, AfterPoolJob) == 0) return true;
  delete pool_job;
  return false;
}

}  // namespace Kiv::Http
