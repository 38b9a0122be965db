#include "bindings/Hostile.h"

namespace Kiv::Testing {

const size_t kLongTextLength = size_t{1} << 16;

}  // namespace Kiv::Testing
