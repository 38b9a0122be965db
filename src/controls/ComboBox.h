#pragma once

#include <string_view>

#include "app/view/Controller.h"

namespace Kiv {

/// A press opens and closes the floating child view "DropDownList", which has a ListView controller. Choosing an item
/// there closes it and gives the item's value to the child "SelectItem". The box is open while its view is selected,
/// and shows one of the view's kButtonTextures, looking pressed while it is open. It starts closed.
class ComboBox final : public Controller {
 public:
  static constexpr const char* kTypeName = "ComboBox";

  ComboBox() : Controller(kTypeName) {}

 private:
  void OnAttach(Application* application) override;
  void OnMouseDown(KivPoint point, uint32_t button, uint32_t keys) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

  void OnOpenChanged();
  void OnListEvent(UIObject* sender, std::string_view name, const KivData& in, KivData& out);
  void Choose(int32_t index);
  void UpdateState();

  View* FindDropDown() const;

  bool hovered_ = false;
};

}  // namespace Kiv
