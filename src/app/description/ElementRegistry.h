#pragma once

#include <concepts>
#include <map>
#include <string_view>

#include "foundation/RefPtr.h"
#include "foundation/XmlNode.h"

namespace Kiv {

class Application;
class UIObject;

/// The classes besides View that a description can name as the children of a view. Process-wide, filled by the runtime;
/// UI thread only.
///
///     void ReadText(Application& application, const XmlNode& element, Text& text);
///     ElementRegistry::GetInstance().Register<Text, &ReadText>();
///
/// A reader gets an object that already has its application, the attributes that all objects share and its events, and
/// reads what is special to its class. That object is new, or one that a template made and this element changes. It and
/// the application are held during the call.
class ElementRegistry {
 public:
  struct ElementType {
    RefPtr<UIObject> (*create)();
    void (*read)(Application& application, const XmlNode& element, UIObject& object);
  };

  static ElementRegistry& GetInstance();

  /// The reader of a class without attributes of its own.
  template <class T>
  static void ReadNothing(Application&, const XmlNode&, T&) {}

  /// Makes the class known by its kTypeName. A name keeps its first class.
  template <std::derived_from<UIObject> T, void (*Read)(Application&, const XmlNode&, T&) = &ReadNothing<T>>
  void Register() {
    const ElementType type{
        .create = []() -> RefPtr<UIObject> { return MakeRef<T>(); },
        .read = [](Application& application, const XmlNode& element,
                   UIObject& object) { Read(application, element, static_cast<T&>(object)); },
    };
    types_.try_emplace(T::kTypeName, type);
  }

  /// Null for an unknown name.
  const ElementType* Find(std::string_view element_name) const;

 private:
  ElementRegistry() = default;

  std::map<std::string_view, ElementType> types_;
};

}  // namespace Kiv
