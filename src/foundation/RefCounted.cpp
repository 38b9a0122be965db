#include "foundation/RefCounted.h"

namespace Kiv {

void RefCounted::Destroy() const {
  // Nothing can find the object from here on, and a destructor that holds it for a moment does not destroy it again.
  RevokeWeakPtrs();
  ref_count_ = 1;
  delete this;
}

}  // namespace Kiv
