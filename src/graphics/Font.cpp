#include "graphics/Font.h"

#include "graphics/SkiaSupport.h"
#include "include/core/SkFontMgr.h"
#include "include/core/SkString.h"
#include "include/core/SkTypeface.h"
#include "platform/InstalledFonts.h"

namespace Kiv::Graphic {
namespace {

sk_sp<SkTypeface> Match(const char* family, SkFontStyle style) {
  return sk_sp<SkTypeface>(SkFontMgr::RefDefault()->matchFamilyStyle(family, style));
}

std::string FindDefaultFamily() {
  const sk_sp<SkFontMgr> manager = SkFontMgr::RefDefault();
  SkString name;
  if (const sk_sp<SkTypeface> typeface = manager->legacyMakeTypeface(nullptr, {})) typeface->getFamilyName(&name);

  // Some systems, Wine among them, name no default that exists. A face meant for interfaces is the next best.
  for (const char* family : {name.c_str(), "Segoe UI", "Tahoma", "Arial", "DejaVu Sans"}) {
    if (*family && Match(family, {})) return family;
  }
  if (manager->countFamilies() > 0) manager->getFamilyName(0, &name);
  return name.c_str();
}

sk_sp<SkTypeface> FindTypeface(const std::string& family, const FontStyle& style) {
  const SkFontStyle wanted(style.weight, SkFontStyle::kNormal_Width,
                           style.italic ? SkFontStyle::kItalic_Slant : SkFontStyle::kUpright_Slant);
  if (!family.empty()) {
    if (sk_sp<SkTypeface> typeface = Match(family.c_str(), wanted)) return typeface;
  }
  static const std::string default_family = FindDefaultFamily();
  return Match(default_family.c_str(), wanted);
}

}  // namespace

const Font& Font::GetDefault() {
  // Never destroyed: at process exit the system's font library may be gone before this is.
  static const Font* const font = new Font({}, {});
  return *font;
}

bool Font::IsInstalled(std::string_view family) { return Platform::IsFontFamilyInstalled(family); }

Font::Font(const std::string& family, const FontStyle& style)
    : typeface_(ToShared(FindTypeface(family, style))), style_(style) {}

}  // namespace Kiv::Graphic
