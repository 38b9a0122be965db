#pragma once

#include <functional>
#include <string>
#include <vector>

struct KivHttpSession;

// Ways for the client's own tests to bring about what a machine will not do on demand. Nothing else calls them, and
// nothing is exported.
namespace Kiv::Http::TestHooks {

/// Makes the next start of the loop thread fail, as on a system that has no thread to spare.
void FailNextLoopStart();

/// Makes the next start of the loop go on without its task manager, as when the manager's timer cannot be set up.
void FailNextTaskManagerStart();

/// Makes `host` resolve to these numeric addresses, answered from the lookup's thread in place of
/// the system; an empty list lets the system answer again. Any thread.
void ResolveTo(const std::string& host, std::vector<std::string> addresses);

/// Makes lookups of `host` wait where they ask the system, as a name server that does not answer would, until
/// `ReleaseLookups`; they then answer as `ResolveTo` or the system says. Any thread.
void HoldLookups(const std::string& host);
/// Lets every held lookup go on, and returns once each has answered. Any thread.
void ReleaseLookups();

/// The steps of saving a body that the system can refuse after the file is made.
enum class FileStep { kTruncate, kWrite, kClose, kRename };

/// Makes the next such step of any session fail, as a full disk or a file held by another program would. Any thread.
void FailNextFileStep(FileStep step);

/// What a session allocates as it goes, which memory that runs out refuses: its read buffer and decoder's block, the
/// request's header as it is built, the start of a connect, a name's lookup on its own thread, the session's time-out,
/// and the completion's log lines.
enum class Allocation {
  kReadBuffer,
  kInflateBlock,
  kRequestHeader,
  kConnect,
  kLookup,
  kSessionTimeout,
  kCompletionLog
};

/// Makes the next such allocation of any session throw std::bad_alloc. Any thread.
void FailNextAllocation(Allocation allocation);

/// Calls `during` on the loop thread as a session begins to put its finished file in its place (`done` false), which is
/// a rename onto its target, or nothing more for a file written under its own name, and as that has ended (`done`
/// true): the moments when a cancel or a shutdown that comes during the rename is seen. Null stops it. Any thread.
void DuringRename(std::function<void(KivHttpSession* session, bool done)> during);

/// Calls `claim` with each path just before a session creates a file there, on the thread that creates it, as another
/// download that takes the same name at the same moment would; null stops it. Any thread.
void BeforeCreatingFile(std::function<void(const std::string& path)> claim);

/// Calls `seen` on the loop thread with the byte count of each read that a session takes while one of its jobs stores
/// what came before, after the session has asked for the next read where there is room for one, so that a test can
/// hold the job until then; null stops it. Any thread.
void AfterReadBesideJob(std::function<void(size_t count)> seen);

}  // namespace Kiv::Http::TestHooks
