#pragma once

#include <csetjmp>

namespace Kiv::Graphic {

/// Runs `calls` into a C library whose error handler jumps to `target`. False when it did.
///
/// A jump runs no destructors, so neither `calls` nor a callback of the library may have a local that needs one.
/// Whatever they own belongs to their caller, whose frame the jump does not reach.
bool CatchJump(std::jmp_buf& target, const auto& calls) {
  if (setjmp(target) != 0) return false;
  calls();
  return true;
}

}  // namespace Kiv::Graphic
