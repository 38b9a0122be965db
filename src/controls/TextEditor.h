#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "controls/ScrollModel.h"
#include "foundation/Geometry.h"
#include "graphics/Color.h"

namespace Kiv {

namespace Graphic {
class Canvas;
}
class Font;
class UIObject;

/// The system's text editing, for one text box. Points and rectangles are in that object's own coordinates.
///
/// No call reaches a listener: the editor only notes what has changed, and its owner asks for that afterwards. So a
/// script can neither destroy nor enter the system's code in the middle of an operation.
class TextEditor {
 public:
  static constexpr uint32_t kDefaultMaxLength = 65535;
  static constexpr ScrollModel kNoScrolling{.max = 0};

  struct Style {
    bool read_only = false;
    bool multiline = true;
    bool password = false;
  };

  struct Changes {
    KivRect dirty;
    /// Whether input has changed the text.
    bool edited = false;
  };

  /// A message of the system's own, as a window received it.
  struct Message {
    uint32_t id;
    uintptr_t wparam;
    intptr_t lparam;
  };

  enum class MouseAction { kMove, kLeftDown, kLeftUp, kLeftDblClick, kRightDown, kRightUp };
  enum class ScrollAction { kLineUp, kLineDown, kPageUp, kPageDown, kThumbTrack, kThumbPosition, kEnd };

  /// An empty editor with the default style and length, which must not outlive `owner`. Null when the system has none.
  static std::unique_ptr<TextEditor> Create(UIObject& owner, const Font& font);

  virtual ~TextEditor() = default;

  /// What has changed since the last call.
  virtual Changes TakeChanges() = 0;
  /// Lays the text out for the owner's present size.
  virtual void FitToOwner() = 0;

  virtual std::string GetText() = 0;
  virtual void SetText(std::string_view text) = 0;
  virtual void SetFont(const Font& font) = 0;
  virtual void SetTextColor(Graphic::Color color) = 0;
  virtual void SetStyle(Style style) = 0;
  virtual uint32_t GetMaxLength() = 0;
  virtual void SetMaxLength(uint32_t length) = 0;
  virtual std::tuple<int32_t, int32_t> GetSel() = 0;
  virtual void SetSel(int32_t start, int32_t end) = 0;
  virtual int32_t GetLineCount() = 0;

  virtual ScrollModel GetScrollInfo() = 0;
  /// Only the thumb's actions use `position`.
  virtual void Scroll(ScrollAction action, int32_t position) = 0;

  virtual void HandleMouse(MouseAction action, KivPoint point, uint32_t keys) = 0;
  virtual void HandleKey(bool down, uint32_t code, uint32_t repeats, uint32_t flags) = 0;
  virtual void HandleFocusChanged(bool gained) = 0;
  /// The message's result, if it was handled.
  virtual std::optional<intptr_t> HandleMessage(const Message& message) = 0;

  virtual void Draw(Graphic::Canvas& canvas, const KivRect& clip) = 0;
};

}  // namespace Kiv
