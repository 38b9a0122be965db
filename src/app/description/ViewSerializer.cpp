#include "app/description/ViewSerializer.h"

#include <algorithm>

#include "app/Application.h"
#include "app/description/Attributes.h"
#include "app/description/ElementRegistry.h"
#include "app/description/PartSerializers.h"
#include "app/description/TypeRegistry.h"
#include "app/description/UIObjectSerializer.h"
#include "app/view/NestingGuard.h"
#include "app/view/View.h"
#include "foundation/HostCallbackSlot.h"
#include "foundation/Strings.h"

namespace Kiv {
namespace {

// A long attribute counts as several elements, since every use of a template copies it.
size_t CountElements(const XmlNode& element) {
  constexpr size_t kBytesPerElement = 512;
  size_t bytes = 0;
  for (const XmlNode::Attribute& attribute : element.attributes)
    bytes += attribute.name.size() + attribute.value.size();
  size_t count = 1 + bytes / kBytesPerElement;
  for (const XmlNode& child : element.children) count += CountElements(child);
  return count;
}

// The controller or the layout of a view: the last one described whose type is registered.
template <class Base>
struct TypedPart {
  void Read(const XmlNode& candidate) {
    RefPtr<Base> created = TypeRegistry<Base>::GetInstance().Create(GetAttrText(candidate, "type"));
    if (!created) return;
    object = std::move(created);
    element = &candidate;
    ObjectSerializer::Read(candidate, *object);
  }

  void LoadAttributes() const {
    KivData attributes;
    attributes.MakeTable();
    for (const XmlNode::Attribute& attribute : element->attributes) {
      if (attribute.name != "type") attributes.Member(attribute.name) = attribute.value;
    }
    object->LoadAttributes(attributes);
  }

  RefPtr<Base> object;
  const XmlNode* element = nullptr;
};

// The child that an element changes in place of adding another: the one with its ID, if that is of its class.
UIObject* FindChildToUpdate(const XmlNode& element, const View& parent) {
  const std::string* const id = element.GetAttribute("id");
  UIObject* const child = id ? parent.GetChild(*id) : nullptr;
  return child && child->IsType(element.name) ? child : nullptr;
}

}  // namespace

RefPtr<View> ViewSerializer::Create(Application& application, const SharedXmlNode& element) {
  return ViewSerializer(application).ReadRoot(element);
}

RefPtr<View> ViewSerializer::CreateNamed(Application& application, std::string_view name_or_path) {
  ViewSerializer serializer(application);
  const SharedXmlNode document = serializer.FindDocument(name_or_path);
  const Template* const named = application.GetTemplate(name_or_path);
  const bool is_view = document && (document->name == View::kTypeName || (named && named->IsInline()));
  if (document && !is_view) {
    InvokeHostCallback(Format("\"%.*s\" describes no view: its root element is \"%s\".",
                              static_cast<int>(name_or_path.size()), name_or_path.data(), document->name.c_str()));
  }
  return is_view ? serializer.ReadRoot(document) : nullptr;
}

ViewSerializer::ViewSerializer(Application& application) : application_(&application) {}

ViewSerializer::~ViewSerializer() = default;

// An application that has ended builds nothing more, whether from a file, a template or for a list, and a view that
// was being built as it ended is given to no one.
RefPtr<View> ViewSerializer::ReadRoot(const SharedXmlNode& document) {
  if (application_->HasEnded()) return nullptr;
  auto view = MakeRef<View>();
  ReadDocument(document, *view);
  return application_->HasEnded() ? nullptr : view;
}

void ViewSerializer::ReadDocument(const SharedXmlNode& document, View& view) {
  open_documents_.push_back(document);
  Read(*document, view);
  open_documents_.pop_back();
}

void ViewSerializer::Read(const XmlNode& element, View& view) {
  // The limits of one reading say nothing about a handler that starts another in the middle of it.
  const NestingGuard guard;
  if (!guard) return;

  const std::string* const template_name = element.GetAttribute("template");
  const bool has_template = template_name && ApplyTemplate(*template_name, view);

  UIObjectSerializer::Read(*application_, element, view);
  if (const std::optional<bool> floating = element.GetAttrBool("floating")) view.SetFloating(*floating);
  if (const std::optional<bool> layered = element.GetAttrBool("layered")) view.SetLayered(*layered);

  const bool batched = view.BeginChildBatch();
  ReadContent(element, view, has_template);
  if (batched) view.EndChildBatch(true);
}

void ViewSerializer::ReadContent(const XmlNode& element, View& view, bool has_template) {
  TypedPart<Layout> layout;
  TypedPart<Controller> controller;
  for (const XmlNode& child : element.children) {
    if (ReadChildObject(child, view, has_template)) continue;
    if (child.name == Texture::kTypeName) {
      const UpdateLockHolder lock(view, UpdateLockHolder::kDiscard);
      view.AddTexture(TextureSerializer::Create(child).get());
    } else if (child.name == Template::kTypeName) {
      view.AddTemplate(TemplateSerializer::Create({open_documents_.back(), &child}).get());
    } else if (child.name == "Layout") {
      layout.Read(child);
    } else if (child.name == "Controller") {
      controller.Read(child);
    }
  }

  if (layout.object) {
    layout.LoadAttributes();
    view.SetLayout(layout.object.get());
  }
  // A controller looks for its parts among the children, and needs its view to make use of its attributes.
  if (controller.object) {
    view.SetController(application_.get(), controller.object.get());
    controller.LoadAttributes();
  }
}

// False when the element stands for no object.
bool ViewSerializer::ReadChildObject(const XmlNode& element, View& parent, bool may_update) {
  const ElementRegistry::ElementType* const type = ElementRegistry::GetInstance().Find(element.name);
  if (!type && element.name != View::kTypeName) return false;
  if (levels_ >= View::kMaxDepth) {
    Report("objects are nested too deeply", element.name);
    return true;
  }

  RefPtr<UIObject> child = may_update ? FindChildToUpdate(element, parent) : nullptr;
  const bool is_new = !child;
  if (is_new) child = type ? type->create() : MakeRef<View>();

  if (type) {
    UIObjectSerializer::Read(*application_, element, *child);
    type->read(*application_, element, *child);
  } else {
    ++levels_;
    Read(element, *child->AsView());
    --levels_;
  }
  if (is_new) parent.AddChild(child.get());
  return true;
}

bool ViewSerializer::ApplyTemplate(const std::string& name_or_path, View& view) {
  const SharedXmlNode document = FindDocument(name_or_path);
  if (!document) return false;
  if (const char* const problem = AdmitTemplate(document)) {
    Report(problem, name_or_path);
    return false;
  }
  ReadDocument(document, view);
  return true;
}

SharedXmlNode ViewSerializer::FindDocument(std::string_view name_or_path) {
  if (Template* const named = application_->GetTemplate(name_or_path)) return named->GetDocument(*application_);
  const auto [file, is_new] = files_.try_emplace(std::string(name_or_path));
  if (is_new) file->second = application_->LoadDocument(name_or_path);
  return file->second;
}

// Counts one use of a template against the limits. Answers what stands in its way, or null.
const char* ViewSerializer::AdmitTemplate(const SharedXmlNode& document) {
  if (std::ranges::find(open_documents_, document) != open_documents_.end()) return "template uses itself";
  if (open_documents_.size() > kMaxTemplateDepth) return "templates are nested too deeply";
  if (template_elements_ <= kMaxTemplateElements) template_elements_ += CountElements(*document);
  return template_elements_ > kMaxTemplateElements ? "templates add up to too many elements" : nullptr;
}

// A description that goes wrong does so over and over, so a reading logs each kind of problem once.
void ViewSerializer::Report(const char* problem, const std::string& subject) {
  if (reported_problems_.insert(problem).second) {
    InvokeHostCallback(Format("ViewSerializer.Read:%s:%s", problem, subject.c_str()));
  }
}

}  // namespace Kiv
