#include "app/description/ApplicationSerializer.h"

#include <functional>

#include "app/Application.h"
#include "app/description/Attributes.h"
#include "app/description/EventSerializer.h"
#include "app/description/PartSerializers.h"

namespace Kiv {
namespace {

// The entries of a resource are in the file that it names, or else in the element itself.
void ReadResource(const SharedXmlNode& element, Application& application) {
  const std::string& type = GetAttrText(*element, "type");
  const std::string& path = GetAttrText(*element, "value");
  const SharedXmlNode entries = path.empty() ? element : application.LoadDocument(path);
  if (!entries) return;
  for (const XmlNode& entry : entries->children) {
    if (type == "font" && entry.name == Font::kTypeName) {
      application.AddFont(*FontSerializer::Create(entry));
    } else if (type == "template" && entry.name == Template::kTypeName) {
      application.AddTemplate(*TemplateSerializer::Create({entries, &entry}));
    }
  }
}

}  // namespace

void ApplicationSerializer::Read(const SharedXmlNode& document, Application& application) {
  if (document->name != Application::kTypeName) return;
  ObjectSerializer::Read(*document, application);
  for (const XmlNode& element : document->children) {
    // A script may have ended the application, and its host may have destroyed all but what this holds.
    if (application.HasEnded()) return;
    if (element.name == "Script") {
      application.RunScriptFile(GetAttrText(element, "id"), GetAttrText(element, "value"));
    } else if (element.name == "Resource") {
      ReadResource({document, &element}, application);
    } else if (element.name == "Event") {
      EventSerializer::Read(application, element, std::bind_front(&Application::AddEventBinding, &application));
    }
  }
}

}  // namespace Kiv
