#include "app/resources/Font.h"

namespace Kiv {
namespace {

Graphic::Font CreateHandle(const FontDescription& description) {
  return Graphic::Font(description.family, {.size = static_cast<uint32_t>(description.size),
                                            .weight = static_cast<int32_t>(description.weight),
                                            .italic = description.italic,
                                            .underline = description.underline,
                                            .strike_through = description.strike});
}

}  // namespace

Font::Font(FontDescription description)
    : Object(kTypeName), description_(std::move(description)), handle_(CreateHandle(description_)) {}

}  // namespace Kiv
