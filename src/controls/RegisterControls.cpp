#include "controls/RegisterControls.h"

#include "app/description/ElementRegistry.h"
#include "app/description/TypeRegistry.h"
#include "controls/Button.h"
#include "controls/Canvas.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/DockLayout.h"
#include "controls/Edit.h"
#include "controls/ElementSerializers.h"
#include "controls/Image.h"
#include "controls/ListLayout.h"
#include "controls/ListView.h"
#include "controls/RadioButton.h"
#include "controls/ScrollBar.h"
#include "controls/ScrollView.h"
#include "controls/Text.h"
#include "controls/TextBox.h"
#include "controls/Window.h"

namespace Kiv {

void RegisterControls() {
  ControllerRegistry& controllers = ControllerRegistry::GetInstance();
  controllers.Register<Button>();
  controllers.Register<CheckBox>();
  controllers.Register<RadioButton>();
  controllers.Register<ComboBox>();
  controllers.Register<HScrollBar>();
  controllers.Register<VScrollBar>();
  controllers.Register<ScrollView>();
  controllers.Register<ListView>();
  controllers.Register<Edit>();
  controllers.Register<Window>();

  LayoutRegistry& layouts = LayoutRegistry::GetInstance();
  layouts.Register<ListLayout>();
  layouts.Register<DockLayout>();
}

void RegisterElements() {
  ElementRegistry& elements = ElementRegistry::GetInstance();
  elements.Register<Text, &TextSerializer::Read>();
  elements.Register<Image, &ImageSerializer::Read>();
  elements.Register<Canvas>();
  elements.Register<TextBox, &TextBoxSerializer::Read>();
}

}  // namespace Kiv
