#include "platform/MessageWindow.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "platform/headless/Driver.h"

namespace Kiv::Platform {
namespace {

std::mutex queue_mutex;
std::condition_variable work_queued;
std::deque<MessageWindow::Work> queue;

MessageWindow::Work TakeWork(std::chrono::milliseconds patience) {
  std::unique_lock lock(queue_mutex);
  if (!work_queued.wait_for(lock, patience, [] { return !queue.empty(); })) return nullptr;
  MessageWindow::Work work = std::move(queue.front());
  queue.pop_front();
  return work;
}

class QueuedMessageWindow final : public MessageWindow {
 public:
  bool Post(Work work) override {
    const std::lock_guard lock(queue_mutex);
    queue.push_back(std::move(work));
    work_queued.notify_one();
    return true;
  }

  bool Send(Work work) override {
    if (std::this_thread::get_id() == thread_) {
      work();
      return true;
    }
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(work));
    const std::future<void> done = task->get_future();
    Post([task] { (*task)(); });
    done.wait();
    return true;
  }

 private:
  const std::thread::id thread_ = std::this_thread::get_id();
};

}  // namespace

std::unique_ptr<MessageWindow> MessageWindow::Create() { return std::make_unique<QueuedMessageWindow>(); }

void Headless::RunQueuedWork(std::chrono::milliseconds patience) {
  for (MessageWindow::Work work = TakeWork(patience); work; work = TakeWork({})) work();
}

}  // namespace Kiv::Platform
