#include "foundation/WeakPtr.h"

namespace Kiv {

Weakable::~Weakable() {
  if (link_) link_->alive = false;
}

void Weakable::RevokeWeakPtrs() const {
  // Shared by all dying objects, so that destroying one never allocates. Its first count is never given up.
  static Link revoked{.alive = false};
  if (link_) link_->alive = false;
  link_ = &revoked;
}

const RefPtr<Weakable::Link>& Weakable::GetLink() const {
  if (!link_) link_ = MakeRef<Link>();
  return link_;
}

void Weakable::Link::Release() {
  if (--count == 0) delete this;
}

}  // namespace Kiv
