#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/Object.h"
#include "foundation/XmlNode.h"

namespace Kiv {

class Application;
class View;

/// An element of a description that keeps its whole document alive.
using SharedXmlNode = std::shared_ptr<const XmlNode>;

/// A named view description from which any number of views can be made.
class Template final : public Object {
 public:
  static constexpr const char* kTypeName = "Template";

  /// A template whose description is a file.
  explicit Template(std::string path) : Object(kTypeName), path_(std::move(path)) {}
  /// A template whose description is its own "Template" element.
  explicit Template(SharedXmlNode element) : Object(kTypeName), document_(std::move(element)) {}

  bool IsInline() const { return path_.empty(); }

  /// A file is read on first use and kept. Null when it cannot be read; the next call tries again.
  SharedXmlNode GetDocument(const Application& application);

  /// A new view called `name`, whatever the description's root element is called. Null without a description.
  RefPtr<View> CreateView(Application& application, std::string_view name);

 private:
  const std::string path_;
  SharedXmlNode document_;
};

}  // namespace Kiv
