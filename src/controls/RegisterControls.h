#pragma once

namespace Kiv {

/// Makes the controllers, layouts and elements of this layer known to the description readers.
void RegisterControls();

}  // namespace Kiv
