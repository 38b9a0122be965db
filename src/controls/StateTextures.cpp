#include "controls/StateTextures.h"

#include "app/view/View.h"

namespace Kiv {
namespace {

void ShowOnly(View& view, const StateTextures& textures, std::string_view shown) {
  const UpdateLockHolder lock(view);
  for (const std::string_view name : {textures.normal, textures.hover, textures.down}) {
    if (Texture* const texture = view.GetTexture(name)) texture->SetVisible(name == shown);
  }
}

}  // namespace

void StateTextures::Show(View& view, bool hovered, bool pressed) const {
  std::string_view shown = normal;
  if (hovered && view.GetTexture(hover)) shown = hover;
  if (pressed && view.GetTexture(down)) shown = down;
  ShowOnly(view, *this, shown);
}

void StateTextures::Hide(View& view) const { ShowOnly(view, *this, {}); }

}  // namespace Kiv
