/*
 * Turns XML text into a tree of XmlNode values by running expat over the whole text at once. Start
 * tags push an element onto a stack, and end tags pop it into its parent or, for the outermost
 * one, into the result. Text is gathered between tags and handed to the innermost open element at
 * the next tag. The first step that fails stops expat and leaves no tree.
 */
#include "foundation/XmlParser.h"

#include <expat.h>

#include <climits>
#include <utility>

#include "foundation/Export.h"
#include "foundation/FileSystemManager.h"
#include "foundation/Strings.h"
#include "platform/CPtr.h"

namespace Kiv {
namespace {

// Builds the tree of one document from expat's callbacks.
class XmlParser {
 public:
  std::optional<XmlNode> Parse(std::string_view text, XmlParseError* error) && {
    // XML_Parse takes the length as an int, so a longer text is refused before the cast below.
    if (!expat_ || text.size() > INT_MAX) {
      if (error) *error = {.message = "the document is too large"};
      return std::nullopt;
    }
    XML_SetUserData(expat_.get(), this);
    XML_SetElementHandler(expat_.get(), Handler<&XmlParser::StartElement>, Handler<&XmlParser::EndElement>);
    XML_SetCharacterDataHandler(expat_.get(), Handler<&XmlParser::AddText>);
    if (XML_Parse(expat_.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_OK) {
      if (error) {
        // Both a failed step and the depth limit reach this point as XML_ERROR_ABORTED, and
        // too_deep_ tells them apart. Expat counts columns from 0, hence the 1 added.
        const XML_Error code = XML_GetErrorCode(expat_.get());
        *error = {.message = code == XML_ERROR_ABORTED && too_deep_ ? "elements are nested too deeply"
                             : code == XML_ERROR_ABORTED            ? "the reading was stopped"
                                                                    : XML_ErrorString(code),
                  .line = XML_GetCurrentLineNumber(expat_.get()),
                  .column = XML_GetCurrentColumnNumber(expat_.get()) + 1};
      }
      return std::nullopt;
    }
    return std::move(root_);
  }

 private:
  // A step that answers false or throws ends the parse. Expat may deliver a few more calls after that.
  template <auto Step, class... Args>
  static void XMLCALL Handler(void* user_data, Args... args) {
    auto& self = *static_cast<XmlParser*>(user_data);
    // Once stopped, late calls must not touch the stack: an end tag whose start was refused would
    // pop its parent instead.
    if (self.stopped_ || Guarded([&] { return (self.*Step)(args...); })) return;
    self.stopped_ = true;
    XML_StopParser(self.expat_.get(), XML_FALSE);
  }

  bool StartElement(const char* name, const char** attributes) {
    // Checked before the push, so 256 open elements are accepted and the 257th is refused.
    if (open_.size() == kMaxXmlDepth) {
      too_deep_ = true;
      return false;
    }
    // The text so far belongs to the parent, so it is flushed before the new element becomes the
    // innermost.
    FlushText();
    XmlNode& node = open_.emplace_back(XmlNode{.name = name});
    // Expat passes names and values in turn, ended by a null name.
    for (; *attributes; attributes += 2) {
      if (*attributes[1] != '\0') node.attributes.push_back({attributes[0], attributes[1]});
    }
    return true;
  }

  bool EndElement(const char* /*name*/) {
    FlushText();
    XmlNode node = std::move(open_.back());
    open_.pop_back();
    if (open_.empty()) {
      root_ = std::move(node);
    } else {
      open_.back().children.push_back(std::move(node));
    }
    return true;
  }

  bool AddText(const char* text, int length) {
    // Expat may split one run of text over several calls, so trimming waits until the next tag.
    pending_text_.append(text, length);
    return true;
  }

  void FlushText() {
    // The stack is empty at the outermost start tag. Runs are trimmed one by one, so "one " and "
    // two" on either side of a child become "onetwo".
    if (!open_.empty()) open_.back().text += Trim(pending_text_, " \t\n\r");
    pending_text_.clear();
  }

  CPtr<XML_ParserStruct, XML_ParserFree> expat_{XML_ParserCreate(nullptr)};
  std::vector<XmlNode> open_;  // Outermost first.
  std::string pending_text_;   // Since the last tag.
  std::optional<XmlNode> root_;
  bool stopped_ = false;
  bool too_deep_ = false;
};

}  // namespace

std::optional<XmlNode> XmlParseString(std::string_view text, XmlParseError* error) {
  return XmlParser().Parse(text, error);
}

std::optional<XmlNode> LoadXmlFile(std::string_view path, const FileSystemManager& file_system) {
  const std::optional<std::string> text = file_system.ReadFile(path);
  return text ? XmlParseString(*text) : std::nullopt;
}

}  // namespace Kiv
