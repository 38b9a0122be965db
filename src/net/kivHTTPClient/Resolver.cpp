#include "net/kivHTTPClient/Resolver.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <utility>

#include "foundation/Strings.h"
#include "net/kivHTTPClient/Client.h"
#include "net/kivHTTPClient/TestHooks.h"
#include "platform/DetachedThread.h"

namespace Kiv::Http {
namespace {

// --- What tests make of names ----------------------------------------------------------------------------------------

struct TestNames {
  std::mutex mutex;
  std::map<std::string, std::vector<std::string>> given;
  std::condition_variable held_changed;
  std::set<std::string> held;
  // Lookups that a test held and that have not yet answered.
  int held_lookups = 0;
};

// Never destroyed: a lookup that returns as the process ends still finds it.
TestNames& Tests() {
  static TestNames& names = *new TestNames;
  return names;
}

/// The addresses a test has given `host`, as the resolver would answer them; none when the system answers.
std::optional<std::vector<sockaddr_storage>> TestAddresses(const std::string& host) {
  TestNames& tests = Tests();
  std::lock_guard lock(tests.mutex);
  const auto found = tests.given.find(host);
  if (found == tests.given.end()) return std::nullopt;
  std::vector<sockaddr_storage> addresses;
  for (const std::string& text : found->second) {
    sockaddr_storage address{};
    if (uv_ip4_addr(text.c_str(), 0, reinterpret_cast<sockaddr_in*>(&address)) == 0 ||
        uv_ip6_addr(text.c_str(), 0, reinterpret_cast<sockaddr_in6*>(&address)) == 0)
      addresses.push_back(address);
  }
  return addresses;
}

/// False at once when the test holds no lookup of `host`.
bool WaitWhileHeld(const std::string& host) {
  TestNames& tests = Tests();
  std::unique_lock lock(tests.mutex);
  if (!tests.held.contains(host)) return false;
  ++tests.held_lookups;
  tests.held_changed.wait(lock, [&] { return !tests.held.contains(host); });
  return true;
}

void HeldLookupAnswered() {
  TestNames& tests = Tests();
  std::lock_guard lock(tests.mutex);
  --tests.held_lookups;
  tests.held_changed.notify_all();
}

// --- Asking the system -----------------------------------------------------------------------------------------------

// The resolver's codes differ from system to system. A lookup's status is the event library's, as its own lookups
// give it, so that the log says the same of a name on every system.
int LookupStatus(int code) {
  static constexpr std::pair<int, int> kStatuses[] = {
      {EAI_AGAIN, UV_EAI_AGAIN},   {EAI_BADFLAGS, UV_EAI_BADFLAGS}, {EAI_FAIL, UV_EAI_FAIL},
      {EAI_FAMILY, UV_EAI_FAMILY}, {EAI_MEMORY, UV_EAI_MEMORY},     {EAI_NODATA, UV_EAI_NODATA},
      {EAI_NONAME, UV_EAI_NONAME}, {EAI_SERVICE, UV_EAI_SERVICE},   {EAI_SOCKTYPE, UV_EAI_SOCKTYPE},
  };
  if (code == 0) return 0;
  for (const auto& [system, status] : kStatuses)
    if (code == system) return status;
  return uv_translate_sys_error(code);
}

int AskTheSystem(const std::string& host, std::vector<sockaddr_storage>& addresses) {
  if (auto given = TestAddresses(host)) {
    addresses = std::move(*given);
    return 0;
  }
  addrinfo hints{};
  hints.ai_flags = AI_ADDRCONFIG;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  const int status = LookupStatus(getaddrinfo(host.c_str(), nullptr, &hints, &result));
  for (const addrinfo* entry = status == 0 ? result : nullptr; entry; entry = entry->ai_next) {
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage address{};
    std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
    addresses.push_back(address);
  }
  if (result) freeaddrinfo(result);
  return status;
}

// --- Shared lookups --------------------------------------------------------------------------------------------------

struct Lookup {
  std::string host;
  std::vector<std::pair<uint64_t, Resolver::Answer>> waiters;
  bool running = false;
};

struct Lookups {
  std::mutex mutex;
  /// Under way or queued, by the name in lower case, as names are compared.
  std::map<std::string, std::shared_ptr<Lookup>> by_name;
  std::deque<std::shared_ptr<Lookup>> queued;
  /// Every lookup thread, including those whose lookup nobody waits for any more.
  int threads = 0;
  /// Threads that run a lookup someone waits for, and threads started for the queue that have not yet taken one.
  int wanted = 0;
  /// Of `wanted`, the threads started that have not yet taken a lookup.
  int starting = 0;
  uint64_t last_ticket = 0;
};

// Never destroyed, since its threads may outlive everything else.
Lookups& Shared() {
  static Lookups& lookups = *new Lookups;
  return lookups;
}

std::string NameKey(const std::string& host) {
  std::string key = host;
  for (char& c : key) c = ToLower(c);
  return key;
}

// One lookup's thread, which takes the queued lookups in turn and ends when there is none, or when enough others run
// wanted lookups.
void Serve() {
  Lookups& shared = Shared();
  bool starting = true;
  for (;;) {
    std::shared_ptr<Lookup> lookup;
    {
      std::lock_guard lock(shared.mutex);
      if (starting) {
        starting = false;
        --shared.starting;
        --shared.wanted;
      }
      if (shared.queued.empty() || shared.wanted >= Resolver::kMaxWanted) {
        --shared.threads;
        return;
      }
      lookup = std::move(shared.queued.front());
      shared.queued.pop_front();
      lookup->running = true;
      ++shared.wanted;
    }
    const bool held = WaitWhileHeld(lookup->host);
    std::vector<sockaddr_storage> addresses;
    // Memory that runs out here is this lookup's answer, rather than an exception that ends the process from this
    // thread's entry.
    int status;
    try {
      Allocating(TestHooks::Allocation::kLookup);
      status = AskTheSystem(lookup->host, addresses);
    } catch (const std::bad_alloc&) {
      addresses.clear();
      status = UV_ENOMEM;
    }
    std::vector<std::pair<uint64_t, Resolver::Answer>> waiters;
    {
      std::lock_guard lock(shared.mutex);
      // Whoever asks from now on is asking anew.
      if (const auto found = shared.by_name.find(NameKey(lookup->host));
          found != shared.by_name.end() && found->second == lookup)
        shared.by_name.erase(found);
      if (!lookup->waiters.empty()) --shared.wanted;
      waiters.swap(lookup->waiters);
    }
    for (const auto& [ticket, answer] : waiters) {
      // One waiter that cannot be told, for want of memory, is left to its time-out; the others still hear.
      try {
        answer(status, addresses);
      } catch (const std::bad_alloc&) {
      }
    }
    if (held) HeldLookupAnswered();
  }
}

/// Starts a thread for the queue when a queued lookup has none coming for it, fewer than the most wanted lookups run,
/// and the lookups that nobody waits for leave room. Under `lock`, which it lets go of meanwhile. False when a thread
/// was wanted and could not be made.
bool StartForQueue(Lookups& shared, std::unique_lock<std::mutex>& lock) {
  if (std::ssize(shared.queued) <= shared.starting || shared.wanted >= Resolver::kMaxWanted ||
      shared.threads >= Resolver::kMaxThreads)
    return true;
  ++shared.threads;
  ++shared.wanted;
  ++shared.starting;
  lock.unlock();
  bool started = false;
  try {
    started = Platform::RunDetached(Serve);
  } catch (const std::bad_alloc&) {
  }
  lock.lock();
  if (started) return true;
  --shared.threads;
  --shared.wanted;
  --shared.starting;
  return false;
}

/// Drops a lookup that nobody waits for and that has not started; one that runs no longer counts as wanted, and its
/// place goes to the queue. Under `lock`.
void DropIfUnwanted(Lookups& shared, std::unique_lock<std::mutex>& lock, const std::shared_ptr<Lookup>& lookup) {
  if (!lookup->waiters.empty()) return;
  if (lookup->running) {
    --shared.wanted;
    // Should no thread start, the queue waits for those there are.
    StartForQueue(shared, lock);
    return;
  }
  std::erase(shared.queued, lookup);
  if (const auto found = shared.by_name.find(NameKey(lookup->host));
      found != shared.by_name.end() && found->second == lookup)
    shared.by_name.erase(found);
}

}  // namespace

uint64_t Resolver::Ask(const std::string& host, Answer answer) {
  Lookups& shared = Shared();
  std::unique_lock lock(shared.mutex);
  const uint64_t ticket = ++shared.last_ticket;
  std::shared_ptr<Lookup>& lookup = shared.by_name[NameKey(host)];
  if (lookup) {
    // A running lookup that nobody waited for is wanted again.
    if (lookup->running && lookup->waiters.empty()) ++shared.wanted;
    lookup->waiters.emplace_back(ticket, std::move(answer));
    return ticket;
  }
  lookup = std::make_shared<Lookup>();
  lookup->host = host;
  lookup->waiters.emplace_back(ticket, std::move(answer));
  const std::shared_ptr<Lookup> mine = lookup;
  shared.queued.push_back(mine);
  // The lookups of a thread that is still there get to this one too; without one, this ticket is answered never.
  if (StartForQueue(shared, lock) || shared.threads > 0) return ticket;
  mine->waiters.clear();
  DropIfUnwanted(shared, lock, mine);
  return 0;
}

void Resolver::Leave(const std::string& host, uint64_t ticket) {
  Lookups& shared = Shared();
  Answer gone;
  std::unique_lock lock(shared.mutex);
  const auto found = shared.by_name.find(NameKey(host));
  if (found == shared.by_name.end()) return;
  const std::shared_ptr<Lookup> lookup = found->second;
  auto& waiters = lookup->waiters;
  const auto mine = std::ranges::find(waiters, ticket, &std::pair<uint64_t, Answer>::first);
  if (mine == waiters.end()) return;
  // Let go of outside the lock, since it may hold anything.
  gone = std::move(mine->second);
  waiters.erase(mine);
  DropIfUnwanted(shared, lock, lookup);
}

void TestHooks::HoldLookups(const std::string& host) {
  TestNames& tests = Tests();
  std::lock_guard lock(tests.mutex);
  tests.held.insert(host);
}

void TestHooks::ReleaseLookups() {
  TestNames& tests = Tests();
  std::unique_lock lock(tests.mutex);
  tests.held.clear();
  tests.held_changed.notify_all();
  tests.held_changed.wait(lock, [&] { return tests.held_lookups == 0; });
}

void TestHooks::ResolveTo(const std::string& host, std::vector<std::string> addresses) {
  TestNames& tests = Tests();
  std::lock_guard lock(tests.mutex);
  if (addresses.empty())
    tests.given.erase(host);
  else
    tests.given[host] = std::move(addresses);
}

}  // namespace Kiv::Http
