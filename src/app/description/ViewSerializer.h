#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/Template.h"

namespace Kiv {

class Application;
class View;

/// Builds a view, with everything inside it, from its description.
///
/// Templates let a small description stand for an endless or enormous tree, so one reading has limits. A template that
/// would break one is logged and counts as missing, and objects below View::kMaxDepth are logged and left out.
class ViewSerializer {
 public:
  /// How many templates may be in use inside each other. None may be inside itself.
  static constexpr size_t kMaxTemplateDepth = 64;
  /// About how many elements all uses of templates may add up to.
  static constexpr size_t kMaxTemplateElements = 100'000;

  /// A view from `element`, whatever that is called. Reading binds and raises events, so it can run scripts. Null once
  /// the application has ended, also when it ends during the reading.
  static RefPtr<View> Create(Application& application, const SharedXmlNode& element);

  /// A view from the application's template of that name, or else from the file at that path. Null when there is
  /// neither, and for a file whose root element is not "View".
  static RefPtr<View> CreateNamed(Application& application, std::string_view name_or_path);

 private:
  explicit ViewSerializer(Application& application);
  ~ViewSerializer();

  RefPtr<View> ReadRoot(const SharedXmlNode& document);
  void ReadDocument(const SharedXmlNode& document, View& view);
  void Read(const XmlNode& element, View& view);
  void ReadContent(const XmlNode& element, View& view, bool has_template);
  bool ReadChildObject(const XmlNode& element, View& parent, bool may_update);

  bool ApplyTemplate(const std::string& name_or_path, View& view);
  SharedXmlNode FindDocument(std::string_view name_or_path);
  const char* AdmitTemplate(const SharedXmlNode& document);

  void Report(const char* problem, const std::string& subject);

  const RefPtr<Application> application_;
  // The description that the reading began with, then the templates that are in use.
  std::vector<SharedXmlNode> open_documents_;
  // Each file is parsed once in a reading, which also lets a cycle be seen by the address of its document.
  std::map<std::string, SharedXmlNode, std::less<>> files_;
  size_t template_elements_ = 0;
  int levels_ = 1;
  std::set<std::string_view> reported_problems_;
};

}  // namespace Kiv
