#pragma once

// The text services' headers need the wide-character forms, and imm.h for their input contexts.
#include <windows.h>
// clang-format off
#include <imm.h>
#include <richedit.h>
#include <textserv.h>
// clang-format on

#include <cstdint>

#include "app/animation/Timer.h"
#include "controls/TextEditor.h"
#include "controls/win/DibSurface.h"
#include "foundation/WeakPtr.h"

namespace Kiv {

class Application;

/// Hosts the system's windowless rich edit for one text box, and draws it into the tree's canvas through a memory
/// context. The services, the surface and the caret all work in the text box's own coordinates: not every system's
/// services draw where they are told to rather than where their client rectangle lies.
///
/// The text box owns the host. Its COM count only tells the services what they hold, so releasing it deletes nothing.
class RichEditHost final : public ITextHost, public TextEditor, public Weakable {
 public:
  /// Null when the system's text services cannot be had.
  static std::unique_ptr<RichEditHost> Create(UIObject& owner, const Font& font);

  ~RichEditHost() override;

  // TextEditor
  Changes TakeChanges() override { return std::exchange(changes_, {}); }
  void FitToOwner() override;
  std::string GetText() override;
  void SetText(std::string_view text) override;
  void SetFont(const Font& font) override;
  void SetTextColor(Graphic::Color color) override;
  void SetStyle(Style style) override;
  uint32_t GetMaxLength() override;
  void SetMaxLength(uint32_t length) override;
  std::tuple<int32_t, int32_t> GetSel() override;
  void SetSel(int32_t start, int32_t end) override;
  int32_t GetLineCount() override;
  ScrollModel GetScrollInfo() override;
  void Scroll(ScrollAction action, int32_t position) override;
  void HandleMouse(MouseAction action, KivPoint point, uint32_t keys) override;
  void HandleKey(bool down, uint32_t code, uint32_t repeats, uint32_t flags) override;
  void HandleFocusChanged(bool gained) override;
  std::optional<intptr_t> HandleMessage(const Message& message) override;
  void Draw(Graphic::Canvas& canvas, const KivRect& clip) override;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++com_count_; }
  ULONG STDMETHODCALLTYPE Release() override { return --com_count_; }

  // ITextHost
  HDC TxGetDC() override { return surface_.GetDC(); }
  INT TxReleaseDC(HDC) override { return 0; }
  BOOL TxShowScrollBar(INT, BOOL) override { return TRUE; }
  BOOL TxEnableScrollBar(INT, INT) override { return TRUE; }
  BOOL TxSetScrollRange(INT, LONG, INT, BOOL) override { return TRUE; }
  BOOL TxSetScrollPos(INT, INT, BOOL) override { return TRUE; }
  void TxInvalidateRect(LPCRECT rect, BOOL) override;
  void TxViewChange(BOOL) override {}
  BOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
  BOOL TxShowCaret(BOOL show) override;
  BOOL TxSetCaretPos(INT x, INT y) override;
  BOOL TxSetTimer(UINT, UINT) override { return FALSE; }
  void TxKillTimer(UINT) override {}
  void TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) override {}
  void TxSetCapture(BOOL) override {}
  void TxSetFocus() override {}
  void TxSetCursor(HCURSOR cursor, BOOL) override { SetCursor(cursor); }
  BOOL TxScreenToClient(LPPOINT point) override;
  BOOL TxClientToScreen(LPPOINT point) override;
  HRESULT TxActivate(LONG*) override { return S_OK; }
  HRESULT TxDeactivate(LONG) override { return S_OK; }
  HRESULT TxGetClientRect(LPRECT rect) override;
  HRESULT TxGetViewInset(LPRECT rect) override;
  HRESULT TxGetCharFormat(const CHARFORMATW** format) override;
  HRESULT TxGetParaFormat(const PARAFORMAT** format) override;
  COLORREF TxGetSysColor(int index) override { return GetSysColor(index); }
  HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override;
  HRESULT TxGetMaxLength(DWORD* length) override;
  HRESULT TxGetScrollBars(DWORD* bars) override;
  HRESULT TxGetPasswordChar(TCHAR* character) override;
  HRESULT TxGetAcceleratorPos(LONG* position) override;
  HRESULT TxGetExtent(LPSIZEL extent) override;
  HRESULT OnTxCharFormatChange(const CHARFORMATW* format) override;
  HRESULT OnTxParaFormatChange(const PARAFORMAT* format) override;
  HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
  HRESULT TxNotify(DWORD notification, void*) override;
  HIMC TxImmGetContext() override;
  void TxImmReleaseContext(HIMC context) override;
  HRESULT TxGetSelectionBarWidth(LONG* width) override;

 private:
  explicit RichEditHost(UIObject& owner, const Font& font);

  /// S_FALSE without services.
  HRESULT Send(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result = nullptr);
  void ChangeBits(DWORD mask, DWORD bits);
  void SetClientSize(KivSize size);
  /// The text as the services keep it, with a bare CR for each line end.
  std::wstring GetWideText();
  void ApplyMaxLength();
  bool IsClosedToInput() const { return style_.read_only || max_length_ == 0; }
  /// Whether a character that the window has for the services would break a pair of UTF-16 units.
  bool RefusesCharacter(const Message& message);
  /// Whether a key that the window has for the services asks for a paste.
  static bool IsPasteKey(uint32_t code);
  /// Whether a format that a paste names is one of the clipboard's forms of plain text.
  static bool IsTextFormat(UINT format);
  void Paste();
  void FillCharFormat(const Font& font);
  RECT GetClientRect() const;
  HWND GetWindow() const;
  void NoteDirty(const KivRect& rect) { changes_.dirty = KivRect::Union(changes_.dirty, rect); }

  void OnBlink();
  void InvalidateCaret();
  void DestroyCaret();
  void FreeCaretShape();
  void DrawCaret();

  UIObject& owner_;
  ULONG com_count_ = 1;
  ITextServices* services_ = nullptr;
  DibSurface surface_;
  CHARFORMATW char_format_{};
  PARAFORMAT2 para_format_{};
  SIZEL extent_{};
  KivSize client_size_;
  Changes changes_;

  bool caret_created_ = false;
  bool caret_shown_ = false;
  bool focused_ = false;
  KivRect caret_rect_;
  // The host's own copy of the shape that the services gave, or null for a plain block.
  HBITMAP caret_bitmap_ = nullptr;
  const RefPtr<Timer> blink_timer_;

  DWORD property_bits_ = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP;
  Style style_{.read_only = false, .multiline = false, .password = false};
  uint32_t max_length_ = kDefaultMaxLength;
  // The first half of a pair was refused, and the second goes with it.
  bool refusing_pair_ = false;
};

}  // namespace Kiv
