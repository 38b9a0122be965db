#include "app/Application.h"
#include "app/description/ApplicationSerializer.h"
#include "app/description/ViewSerializer.h"
#include "app/view/View.h"
#include "foundation/XmlParser.h"
#include "runtime/RuntimeInit.h"

// Any bytes as an entry description that brings its templates with it, and then as a view that uses them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Kiv;
  std::optional<XmlNode> root = XmlParseString({reinterpret_cast<const char*>(data), size});
  if (!root) return 0;
  const auto document = std::make_shared<const XmlNode>(std::move(*root));

  const auto application = MakeRef<Application>(nullptr);
  RuntimeInit(*application);
  ApplicationSerializer::Read(document, *application);
  const RefPtr<View> view = ViewSerializer::Create(*application, document);
  view->SetSize({300, 200});
  application->End();
  return 0;
}
