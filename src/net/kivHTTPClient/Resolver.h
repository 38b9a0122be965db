#pragma once

#include <uv.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kiv::Http {

/// Looks names up with the system's resolver, which cannot be interrupted, on a few threads of their own that no one
/// waits for: a lookup that never returns then holds up neither the loop's worker pool nor the end of the loop. All who
/// ask for a name while a lookup of it is under way or queued share that lookup. Any thread; the threads outlive the
/// loop that asked, and serve the next.
namespace Resolver {

/// The status is the event library's; the addresses carry no port.
using Answer = std::function<void(int status, const std::vector<sockaddr_storage>& addresses)>;

/// The most lookups that run at once for someone who waits for them, each on its thread; more wait in the queue for
/// one of those to return or to be left by all who asked.
inline constexpr int kMaxWanted = 8;

/// The most lookup threads, counting those whose lookup nobody waits for any more and which run on until the system
/// answers: a wanted lookup is not held back by those, and many names that never answer still take only this many
/// threads, whose stacks the address space of a 32-bit process must hold.
inline constexpr int kMaxThreads = 64;

/// Asks for the addresses of `host`. `answer` runs once, on a lookup's thread, unless `Leave` comes first. Returns a
/// ticket for `Leave`, or 0 when no thread could be started for the lookup, and then `answer` never runs.
uint64_t Ask(const std::string& host, Answer answer);

/// Forgets the answer of a ticket, which may be running already. A lookup that nobody waits for any more is dropped
/// if it has not started, and otherwise leaves its place among the wanted ones to the queue.
void Leave(const std::string& host, uint64_t ticket);

}  // namespace Resolver
}  // namespace Kiv::Http
