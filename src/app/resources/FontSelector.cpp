#include "app/resources/FontSelector.h"

namespace Kiv::FontSelector {
namespace {

enum class Scan { kBetweenNames, kInName, kAfterComma };

// Only the space character counts as a space here.
Scan Next(Scan state, char c) {
  switch (state) {
    case Scan::kBetweenNames:
      // A comma that follows no name begins one.
      return c == ' ' ? Scan::kBetweenNames : Scan::kInName;
    case Scan::kInName:
      return c == ',' ? Scan::kAfterComma : Scan::kInName;
    case Scan::kAfterComma:
      return c == ',' ? Scan::kAfterComma : c == ' ' ? Scan::kBetweenNames : Scan::kInName;
  }
  return state;
}

}  // namespace

// Each comma ends a candidate that runs from where the last name began, so a second comma in a row offers the name
// again with the first comma in it, and so does the end of a list that ends in a comma.
std::string SelectFamily(std::string_view list, const std::function<bool(std::string_view family)>& is_installed) {
  Scan state = Scan::kBetweenNames;
  size_t start = 0;
  for (size_t at = 0; at < list.size(); ++at) {
    const Scan next = Next(state, list[at]);
    if (next == Scan::kInName && state != Scan::kInName) start = at;
    if (next == Scan::kAfterComma && is_installed(list.substr(start, at - start))) {
      return std::string(list.substr(start, at - start));
    }
    state = next;
  }
  if (start < list.size() && is_installed(list.substr(start))) return std::string(list.substr(start));
  return {};
}

}  // namespace Kiv::FontSelector
