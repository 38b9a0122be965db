#include "platform/InstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <string>

#include "platform/CPtr.h"

namespace Kiv::Platform {

bool IsFontFamilyInstalled(std::string_view family) {
  const std::string name(family);
  const CPtr<FcPattern, FcPatternDestroy> wanted(FcPatternCreate());
  if (!name.empty()) FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));

  const CPtr<FcFontSet, FcFontSetDestroy> matches(FcFontList(nullptr, wanted.get(), nullptr));
  return matches && matches->nfont > 0;
}

}  // namespace Kiv::Platform
