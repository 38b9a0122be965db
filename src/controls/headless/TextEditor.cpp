#include "controls/TextEditor.h"

namespace Kiv {

// There is no system editor to host without a desktop.
std::unique_ptr<TextEditor> TextEditor::Create(UIObject&, const Font&) { return nullptr; }

}  // namespace Kiv
