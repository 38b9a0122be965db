#pragma once

namespace Kiv {

/// Makes the controllers and layouts of this layer known to the description readers.
void RegisterControls();
/// Makes the elements of this layer known to the description readers: Text, Image, Canvas and TextBox.
void RegisterElements();

}  // namespace Kiv
