#include "controls/ListLayout.h"

#include <string_view>
#include <utility>

namespace Kiv {

void ListLayout::LoadAttributes(const KivData& attributes) {
  static constexpr std::pair<std::string_view, Side> kOrientations[] = {
      {"Vertical", Side::kTop},
      {"Horizontal", Side::kLeft},
      {"ReverseVertical", Side::kBottom},
      {"ReverseHorizontal", Side::kRight},
  };
  const std::string orientation = attributes.GetMember("orientation").GetString();
  for (const auto& [name, start] : kOrientations) {
    if (name == orientation) start_ = start;
  }
}

}  // namespace Kiv
