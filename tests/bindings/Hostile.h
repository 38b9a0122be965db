#pragma once

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

// Every function of the script interface, found in a running state, and values that no binding expects. The finding
// is generic, so that a class or table that is added later is walked without a word here: the global functions, the
// functions in global tables that are not Lua's own, and the methods of every class table in the registry.
//
//     Testing::HostileCalls calls(engine->L);
//     calls.Renew();
//     for (size_t target = 0; target < calls.TargetCount(); ++target) {
//       for (const auto& call : calls.Plan(target)) EXPECT_TRUE(calls.Make(call).Acceptable());
//     }
namespace Kiv {
class KivObject;
class View;
}  // namespace Kiv

namespace Kiv::Testing {

/// A package with a view of each controller, a template, textures, texts and images.
extern const Files kHostilePackage;

/// The length of the one long text among the values. Under Wine the system's rich edit wraps a word too long for its
/// line in time that grows with the square of the word's length (a plain rich-edit window does the same), and a text
/// box that has no width yet wraps after every letter, so the text boxes there get a shorter text.
extern const size_t kLongTextLength;

/// What one call did.
struct HostileOutcome {
  int status = LUA_OK;
  std::string error;
  /// The stack of the state's main thread, or of the calling thread, was left otherwise than it was.
  bool stack_moved = false;
  bool changed = false;

  /// It succeeded or raised a script error of the stated form, and left the stacks as they were, and the views too
  /// when it failed, unless a script's finaliser may have run in the middle and changed them.
  bool Acceptable(bool views_may_change = false) const;
  /// What it did, for a message after the call.
  std::string Explain() const;
};

class HostileCalls {
 public:
  /// A call: a target and indexes into the values, the receiver first.
  struct Call {
    size_t target = 0;
    std::vector<size_t> arguments;
  };

  /// Finds the functions in the state of `L`, which is that of an application, and leaves out the globals `own`
  /// that the caller defined. Runs on the main thread inside a protected call, or anywhere that Lua may raise.
  HostileCalls(lua_State* L, std::vector<std::string> own = {});
  HostileCalls(const HostileCalls&) = delete;
  HostileCalls& operator=(const HostileCalls&) = delete;
  ~HostileCalls();

  size_t TargetCount() const { return names_.size(); }
  const std::string& TargetName(size_t target) const { return names_[target]; }

  /// Makes the objects and values anew: live, dead and destroyed objects of every class, with nil, NaN, infinities,
  /// the ends of the integers, huge strings, tables that contain themselves, a coroutine and userdata of no class.
  void Renew();
  /// Adds an object that belongs elsewhere, such as to another application, to the values of every later Renew.
  void AddForeign(const char* label, KivObject* object);
  size_t ValueCount() const { return value_count_; }
  /// What the value stands for, for messages.
  std::string Describe(size_t value) const;

  /// The calls for one target: with no arguments; with each value alone, which makes it a receiver; and with the
  /// arguments that the function accepts, each replaced in turn by each value, and one or two more.
  std::vector<Call> Plan(size_t target);
  /// One call of those: the accepted arguments with the one at `position` replaced by `value`. The numbers may be as
  /// large as they like.
  Call Planned(size_t target, size_t position, size_t value);
  /// Makes the call in a coroutine and checks that the stacks are as they were. When it fails, the views that the
  /// values hold must be as before.
  HostileOutcome Make(const Call& call);
  std::string Describe(const Call& call) const;

  /// Gives the object that a value holds a handler that changes the tree or calls a target, for one of its events.
  /// The numbers choose the value, the event and the handler, and may be as large as they like.
  void Attach(size_t value, size_t event, size_t handler);

  /// The root views that the values hold, and the other views, as the targets of input events.
  std::vector<View*> Views();

 private:
  uint64_t Fingerprint();

  lua_State* L_;
  lua_State* thread_ = nullptr;
  int walker_ = LUA_NOREF;
  int thread_ref_ = LUA_NOREF;
  std::vector<std::string> names_;
  size_t value_count_ = 0;
};

}  // namespace Kiv::Testing
