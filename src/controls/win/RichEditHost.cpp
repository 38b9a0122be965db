#include "controls/win/RichEditHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/resources/Font.h"
#include "app/view/Container.h"
#include "app/view/View.h"
#include "foundation/Export.h"
#include "graphics/Canvas.h"
#include "platform/win32/Wide.h"

namespace Kiv {
namespace {

// The interfaces' own identities, which the system's import libraries do not all carry.
constexpr IID kTextServicesId = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
constexpr IID kTextHostId = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

constexpr DWORD kInitialEffects =
    CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR | CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT;
constexpr LONG kTwipsPerPoint = 20;
constexpr LONG kHimetricPerInch = 2540;

// The library stays loaded: the services' code may run until the process ends.
PCreateTextServices FindCreateTextServices() {
  static const PCreateTextServices function = [] {
    const HMODULE library = LoadLibraryW(L"Riched20.dll");
    return library ? reinterpret_cast<PCreateTextServices>(
                         reinterpret_cast<void*>(GetProcAddress(library, "CreateTextServices")))
                   : nullptr;
  }();
  return function;
}

constexpr bool IsLeadSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// At most `length` units, and never the first half of a pair without the second.
void CutToLength(std::wstring& text, size_t length) {
  if (text.size() <= length) return;
  if (length > 0 && IsLeadSurrogate(text[length - 1])) --length;
  text.resize(length);
}

// The services end each paragraph with a bare CR, whichever line end the text came in with. A text goes in with CR, so
// that its length is what they keep, and out with LF. The text ends at its first NUL, and at most `limit` units of it
// are converted.
std::wstring WithLineEnds(std::wstring_view text, wchar_t line_end, size_t limit = std::wstring::npos) {
  std::wstring converted;
  converted.reserve(std::min(text.size(), limit));
  for (size_t i = 0; i < text.size() && text[i] != L'\0' && converted.size() < limit; ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    converted += text[i] == L'\r' || text[i] == L'\n' ? line_end : text[i];
  }
  return converted;
}

// At most the room of the field, which always ends with a NUL.
template <size_t kSize>
void CopyFaceName(WCHAR (&to)[kSize], std::wstring_view from) {
  const size_t length = std::min(from.size(), kSize - 1);
  std::copy_n(from.data(), length, to);
  to[length] = L'\0';
}

}  // namespace

std::unique_ptr<TextEditor> TextEditor::Create(UIObject& owner, const Font& font) {
  return RichEditHost::Create(owner, font);
}

std::unique_ptr<RichEditHost> RichEditHost::Create(UIObject& owner, const Font& font) {
  std::unique_ptr<RichEditHost> host(new RichEditHost(owner, font));
  if (!host->services_) return nullptr;
  return host;
}

RichEditHost::RichEditHost(UIObject& owner, const Font& font) : owner_(owner), blink_timer_(MakeRef<Timer>()) {
  FillCharFormat(font);
  para_format_.cbSize = sizeof(PARAFORMAT2);
  para_format_.dwMask = PFM_ALL;
  para_format_.wAlignment = PFA_LEFT;
  para_format_.cTabCount = 1;
  para_format_.rgxTabs[0] = 720;

  const PCreateTextServices create = FindCreateTextServices();
  IUnknown* unknown = nullptr;
  if (!create || FAILED(create(nullptr, this, &unknown)) || !unknown) return;
  void* services = nullptr;
  if (SUCCEEDED(unknown->QueryInterface(kTextServicesId, &services))) services_ = static_cast<ITextServices*>(services);
  unknown->Release();
  if (!services_) return;

  LRESULT options = 0;
  Send(EM_GETLANGOPTIONS, 0, 0, &options);
  Send(EM_SETLANGOPTIONS, 0, (options | IMF_AUTOKEYBOARD) & ~IMF_AUTOFONT);
  // The text box tells its listeners of what the user types.
  Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
  ApplyMaxLength();
  blink_timer_->SetApplication(owner.GetApplication());
  blink_timer_->SetInterval(GetCaretBlinkTime());
  blink_timer_->tick_event.Connect<&RichEditHost::OnBlink>(this);
}

RichEditHost::~RichEditHost() {
  RevokeWeakPtrs();
  blink_timer_->Stop();
  if (services_) std::exchange(services_, nullptr)->Release();
  FreeCaretShape();
}

HRESULT RichEditHost::Send(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  LRESULT ignored = 0;
  if (!services_) return S_FALSE;
  return services_->TxSendMessage(message, wparam, lparam, result ? result : &ignored);
}

void RichEditHost::ChangeBits(DWORD mask, DWORD bits) {
  if (services_) services_->OnTxPropertyBitsChange(mask, bits);
}

void RichEditHost::FitToOwner() { SetClientSize(owner_.GetSize()); }

void RichEditHost::SetClientSize(KivSize size) {
  if (size == client_size_) return;
  client_size_ = size;
  surface_.Resize(size);
  const HDC dc = surface_.GetDC();
  extent_ = {MulDiv(size.width, kHimetricPerInch, GetDeviceCaps(dc, LOGPIXELSX)),
             MulDiv(size.height, kHimetricPerInch, GetDeviceCaps(dc, LOGPIXELSY))};
  if (!services_) return;
  ChangeBits(TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE, TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE);
  const RECT client{0, 0, size.width, size.height};
  services_->OnTxInPlaceActivate(&client);
  services_->OnTxUIActivate();
}

std::wstring RichEditHost::GetWideText() {
  BSTR text = nullptr;
  if (!services_ || FAILED(services_->TxGetText(&text))) return {};
  std::wstring copy = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return copy;
}

// The paragraph mark that ends the services' text is not part of it.
std::string RichEditHost::GetText() {
  std::wstring text = WithLineEnds(GetWideText(), L'\n');
  while (text.ends_with(L'\n')) text.pop_back();
  return Platform::wide_to_utf8(text);
}

void RichEditHost::SetText(std::string_view text) {
  if (!services_) return;
  std::wstring wide = WithLineEnds(Platform::utf8_to_wide(text), L'\r');
  CutToLength(wide, max_length_);
  services_->TxSetText(wide.c_str());
}

void RichEditHost::FillCharFormat(const Font& font) {
  const COLORREF color = char_format_.crTextColor;
  char_format_ = {};
  char_format_.cbSize = sizeof(CHARFORMATW);
  char_format_.dwEffects = kInitialEffects;
  if (!font.IsBold()) char_format_.dwEffects &= ~CFE_BOLD;
  if (!font.IsItalic()) char_format_.dwEffects &= ~CFE_ITALIC;
  if (!font.IsUnderline()) char_format_.dwEffects &= ~CFE_UNDERLINE;
  if (!font.IsStrike()) char_format_.dwEffects &= ~CFE_STRIKEOUT;
  char_format_.yHeight = font.GetSize() * kTwipsPerPoint;
  char_format_.dwMask = CFM_ALL | CFM_BACKCOLOR;
  char_format_.bCharSet = DEFAULT_CHARSET;
  char_format_.crTextColor = color;
  if (!font.GetFamily().empty()) {
    CopyFaceName(char_format_.szFaceName, Platform::utf8_to_wide(font.GetFamily()));
  } else {
    LOGFONTW stock{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
    CopyFaceName(char_format_.szFaceName, stock.lfFaceName);
  }
}

void RichEditHost::SetFont(const Font& font) {
  FillCharFormat(font);
  ChangeBits(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
  // The colour is applied again, over what the format change has reset.
  CHARFORMATW color = char_format_;
  color.dwMask = CFM_COLOR;
  color.dwEffects = 0;
  Send(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&color));
}

// The services draw opaque text, so the alpha is dropped.
void RichEditHost::SetTextColor(Graphic::Color color) {
  const COLORREF wanted = RGB(color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF);
  if (wanted == char_format_.crTextColor) return;
  char_format_.crTextColor = wanted;
  CHARFORMAT2W format{};
  format.cbSize = sizeof(CHARFORMAT2W);
  format.dwMask = CFM_COLOR;
  format.crTextColor = wanted;
  Send(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
}

void RichEditHost::SetStyle(Style style) {
  style_.read_only = style.read_only;
  ChangeBits(TXTBIT_READONLY, IsClosedToInput() ? TXTBIT_READONLY : 0);
  style_.password = style.password;
  ChangeBits(TXTBIT_USEPASSWORD, style.password ? TXTBIT_USEPASSWORD : 0);
  style_.multiline = style.multiline;
  property_bits_ = style.multiline ? property_bits_ | TXTBIT_MULTILINE : property_bits_ & ~TXTBIT_MULTILINE;
  ChangeBits(TXTBIT_MULTILINE, property_bits_ & TXTBIT_MULTILINE);
  ChangeBits(TXTBIT_SCROLLBARCHANGE, TXTBIT_SCROLLBARCHANGE);
}

uint32_t RichEditHost::GetMaxLength() {
  LRESULT length = 0;
  if (Send(EM_GETLIMITTEXT, 0, 0, &length) != S_OK) return 0;
  return max_length_ == 0 ? 0 : static_cast<uint32_t>(length);
}

void RichEditHost::SetMaxLength(uint32_t length) {
  if (length == max_length_) return;
  max_length_ = length;
  if (std::wstring text = GetWideText(); text.size() > length) {
    CutToLength(text, length);
    services_->TxSetText(text.c_str());
  }
  ApplyMaxLength();
}

// The services take a limit of 0 for their default, and can only be kept from taking input at all by being read-only.
void RichEditHost::ApplyMaxLength() {
  Send(EM_EXLIMITTEXT, 0, static_cast<LPARAM>(max_length_));
  ChangeBits(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
  ChangeBits(TXTBIT_READONLY, IsClosedToInput() ? TXTBIT_READONLY : 0);
}

// The services insert each half of a pair as it comes, and refuse the second half when the limit is reached between
// them, so a pair that has no room goes nowhere.
bool RichEditHost::RefusesCharacter(const Message& message) {
  if (message.id != WM_CHAR) return false;
  const auto unit = static_cast<wchar_t>(message.wparam);
  if (std::exchange(refusing_pair_, false) && unit >= 0xDC00 && unit <= 0xDFFF) return true;
  if (!IsLeadSurrogate(unit)) return false;
  const auto [start, end] = GetSel();
  const int64_t length = static_cast<int64_t>(GetWideText().size());
  const int64_t kept = length - std::clamp<int64_t>(std::abs(int64_t{end} - start), 0, length);
  refusing_pair_ = kept + 2 > int64_t{max_length_};
  return refusing_pair_;
}

bool RichEditHost::IsPasteKey(uint32_t code) {
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  if (GetKeyState(VK_MENU) < 0) return false;
  return (code == 'V' && control && !shift) || (code == VK_INSERT && shift && !control);
}

// The services paste past the limit, and then keep the raised limit as their own. So the text of the clipboard goes
// in here, cut to the room that the selection leaves, between characters, with its line ends as the services keep them.
// Only what the room can take is read, however long the clipboard's text, and a paste that has room for no character
// leaves the selection as it was.
void RichEditHost::Paste() {
  if (IsClosedToInput() || !IsClipboardFormatAvailable(CF_UNICODETEXT)) return;
  const auto [start, end] = GetSel();
  const int64_t length = static_cast<int64_t>(GetWideText().size());
  const int64_t kept = length - std::clamp<int64_t>(std::abs(int64_t{end} - start), 0, length);
  const auto room = static_cast<size_t>(std::max<int64_t>(int64_t{max_length_} - kept, 0));
  if (room == 0 || !OpenClipboard(GetWindow())) return;
  std::wstring text;
  {
    // A copy that memory cannot hold must leave the clipboard to others all the same.
    struct Closer {
      Closer() = default;
      Closer(const Closer&) = delete;
      Closer& operator=(const Closer&) = delete;
      ~Closer() { CloseClipboard(); }
    } const closer;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (const auto* const units = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr) {
      const std::unique_ptr<void, decltype(&GlobalUnlock)> locked(data, &GlobalUnlock);
      // One unit past the room tells whether the last one is the first half of a pair that does not fit.
      text = WithLineEnds({units, GlobalSize(data) / sizeof(wchar_t)}, L'\r', room + 1);
    }
  }
  CutToLength(text, room);
  if (!text.empty()) Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

// The box takes plain text, which the system gives in each of its forms; 0 asks for the best form there is.
bool RichEditHost::IsTextFormat(UINT format) {
  return format == 0 || format == CF_UNICODETEXT || format == CF_TEXT || format == CF_OEMTEXT;
}

std::tuple<int32_t, int32_t> RichEditHost::GetSel() {
  CHARRANGE range{};
  Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  return {range.cpMin, range.cpMax};
}

void RichEditHost::SetSel(int32_t start, int32_t end) {
  CHARRANGE range{start, end};
  Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

int32_t RichEditHost::GetLineCount() {
  LRESULT count = 1;
  Send(EM_GETLINECOUNT, 0, 0, &count);
  return static_cast<int32_t>(count);
}

ScrollModel RichEditHost::GetScrollInfo() {
  LONG min = 0, max = 0, position = 0, page = 0;
  BOOL enabled = FALSE;
  if (!services_ || !style_.multiline || FAILED(services_->TxGetVScroll(&min, &max, &position, &page, &enabled))) {
    return kNoScrolling;
  }
  return {.min = min, .max = max, .page = page, .position = position};
}

// A scroll message has only 16 bits for the thumb's place, and a long text has more pixels than that, so the thumb
// goes there with the message that takes a whole point. The horizontal place stays.
void RichEditHost::Scroll(ScrollAction action, int32_t position) {
  if (action == ScrollAction::kThumbTrack || action == ScrollAction::kThumbPosition) {
    POINT place{};
    Send(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&place));
    place.y = position;
    Send(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&place));
    return;
  }
  static constexpr WORD kCodes[] = {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, 0, 0, SB_ENDSCROLL};
  Send(WM_VSCROLL, MAKEWPARAM(kCodes[static_cast<size_t>(action)], 0), 0);
}

void RichEditHost::HandleMouse(MouseAction action, KivPoint point, uint32_t keys) {
  static constexpr UINT kMessages[] = {WM_MOUSEMOVE,     WM_LBUTTONDOWN, WM_LBUTTONUP,
                                       WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP};
  if (!services_) return;
  const RECT client = GetClientRect();
  Send(kMessages[static_cast<size_t>(action)], keys, MAKELPARAM(point.x, point.y));
  if (action == MouseAction::kMove || action == MouseAction::kLeftDown) {
    services_->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, surface_.GetDC(), nullptr, &client, point.x,
                             point.y);
  }
}

void RichEditHost::HandleKey(bool down, uint32_t code, uint32_t repeats, uint32_t flags) {
  if (services_ && IsPasteKey(code)) {
    if (down) Paste();
    return;
  }
  Send(down ? WM_KEYDOWN : WM_KEYUP, code, MAKELPARAM(repeats, flags));
}

void RichEditHost::HandleFocusChanged(bool gained) {
  focused_ = gained;
  Send(gained ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
  if (!gained) DestroyCaret();
}

std::optional<intptr_t> RichEditHost::HandleMessage(const Message& message) {
  LRESULT result = 0;
  if (services_ && RefusesCharacter(message)) return 0;
  if (services_ && (message.id == WM_PASTE || message.id == EM_PASTESPECIAL)) {
    if (message.id == WM_PASTE || IsTextFormat(static_cast<UINT>(message.wparam))) Paste();
    return 0;
  }
  if (Send(message.id, message.wparam, message.lparam, &result) != S_OK) return std::nullopt;
  return result;
}

// GDI draws the text on an opaque copy of what lies under the text box, which goes back with the canvas's own alpha.
// The canvas may be a view's surface at any matrix, so its pixels are found through the matrix, and each of them is
// given the surface pixel that the matrix put there.
void RichEditHost::Draw(Graphic::Canvas& canvas, const KivRect& clip) {
  const KivRect area = KivRect::Intersect(clip, KivRect::At({}, client_size_));
  const Graphic::PixelView dib = surface_.GetPixels();
  if (!services_ || area.IsEmpty() || dib.IsEmpty()) return;
  const KivRect device = KivRect::Intersect(canvas.GetMapRect(area), canvas.GetClipBounds());
  const Graphic::PixelView pixels = canvas.GetPixels().Crop(device);
  if (pixels.IsEmpty()) return;
  const KivRect mapped = canvas.GetMapRect(area);
  const auto source_of = [&](int32_t x, int32_t y) -> Graphic::Pixel& {
    const int64_t sx = area.left + (int64_t{device.left + x} - mapped.left) * area.Width() / mapped.Width();
    const int64_t sy = area.top + (int64_t{device.top + y} - mapped.top) * area.Height() / mapped.Height();
    return dib.Row(static_cast<int32_t>(std::clamp<int64_t>(
        sy, area.top, area.bottom - 1)))[static_cast<size_t>(std::clamp<int64_t>(sx, area.left, area.right - 1))];
  };

  for (int32_t y = 0; y < pixels.height; ++y) {
    const std::span<Graphic::Pixel> row = pixels.Row(y);
    for (int32_t x = 0; x < pixels.width; ++x) source_of(x, y) = 0xFF000000 | Graphic::UnPreMultiply(row[x]);
  }
  GdiFlush();

  const RECTL bounds{0, 0, client_size_.width, client_size_.height};
  if (FAILED(services_->TxDraw(DVASPECT_CONTENT, -1, nullptr, nullptr, surface_.GetDC(), nullptr, &bounds, nullptr,
                               nullptr, nullptr, 0, TXTVIEW_ACTIVE))) {
    return;
  }
  DrawCaret();
  GdiFlush();

  for (int32_t y = 0; y < pixels.height; ++y) {
    const std::span<Graphic::Pixel> row = pixels.Row(y);
    for (int32_t x = 0; x < pixels.width; ++x) {
      const uint32_t alpha = row[x] >> 24;
      const uint32_t drawn = source_of(x, y);
      const auto channel = [&](int shift) { return ((drawn >> shift & 0xFF) * (alpha + 1) >> 8) << shift; };
      row[x] = alpha << 24 | channel(16) | channel(8) | channel(0);
    }
  }
}

void RichEditHost::DrawCaret() {
  if (!focused_ || !caret_created_ || !caret_shown_ || style_.read_only) return;
  const HDC dc = surface_.GetDC();
  const KivRect& rect = caret_rect_;
  if (caret_bitmap_) {
    const HDC bitmap_dc = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(bitmap_dc, caret_bitmap_);
    BitBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), bitmap_dc, 0, 0, SRCINVERT);
    SelectObject(bitmap_dc, previous);
    DeleteDC(bitmap_dc);
  } else {
    PatBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), DSTINVERT);
  }
}

HRESULT STDMETHODCALLTYPE RichEditHost::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, kTextHostId)) {
    *object = static_cast<ITextHost*>(this);
    AddRef();
    return S_OK;
  }
  if (IsEqualIID(id, kTextServicesId) && services_) {
    *object = services_;
    services_->AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

void RichEditHost::TxInvalidateRect(LPCRECT rect, BOOL) {
  if (!rect) {
    NoteDirty(owner_.GetBounds());
    return;
  }
  NoteDirty({rect->left, rect->top, rect->right, rect->bottom});
}

// The services keep the bitmap that they give, as the maker of a system caret does, and may free or change it whenever
// they like; the caret draws from a copy of its own, which ends with the caret.
BOOL RichEditHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height) {
  FreeCaretShape();
  BITMAP info{};
  if (bitmap && GetObjectW(bitmap, sizeof(info), &info) == sizeof(BITMAP)) {
    caret_bitmap_ = static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0));
    width = info.bmWidth;
    height = info.bmHeight;
  }
  // As for a window's caret, a width or height of 0 is the system's border width.
  if (width == 0) width = GetSystemMetrics(SM_CXBORDER);
  if (height == 0) height = GetSystemMetrics(SM_CYBORDER);
  caret_created_ = true;
  caret_shown_ = false;
  blink_timer_->Stop();
  InvalidateCaret();
  caret_rect_ = {0, 0, width, height};
  return TRUE;
}

BOOL RichEditHost::TxShowCaret(BOOL show) {
  if (!caret_created_) return TRUE;
  const auto [start, end] = GetSel();
  caret_shown_ = show && start == end;
  // The rich edit calls this, and nothing may unwind into it: a caret whose timer cannot be had does not blink.
  caret_shown_ ? Guarded([&] { blink_timer_->Start(); }) : blink_timer_->Stop();
  InvalidateCaret();
  return TRUE;
}

BOOL RichEditHost::TxSetCaretPos(INT x, INT y) {
  InvalidateCaret();
  caret_rect_ = KivRect::At({x, y}, caret_rect_.Size());
  InvalidateCaret();
  return TRUE;
}

void RichEditHost::OnBlink() {
  if (!caret_created_) return;
  caret_shown_ = !caret_shown_;
  // A tick comes from the message loop, not from inside an operation, so it may tell the owner itself.
  const RefPtr owner(&owner_);
  owner->Invalidate(caret_rect_);
}

void RichEditHost::InvalidateCaret() { NoteDirty(caret_rect_); }

void RichEditHost::DestroyCaret() {
  if (!caret_created_) return;
  caret_shown_ = false;
  blink_timer_->Stop();
  InvalidateCaret();
  caret_created_ = false;
  FreeCaretShape();
}

void RichEditHost::FreeCaretShape() {
  if (caret_bitmap_) DeleteObject(std::exchange(caret_bitmap_, nullptr));
}

RECT RichEditHost::GetClientRect() const { return {0, 0, client_size_.width, client_size_.height}; }

HWND RichEditHost::GetWindow() const {
  const Application* const application = owner_.GetApplication();
  const Container* const container = application ? application->GetContainer(owner_.GetRoot()) : nullptr;
  return container ? static_cast<HWND>(container->GetHandle()) : nullptr;
}

BOOL RichEditHost::TxScreenToClient(LPPOINT point) {
  if (!point) return FALSE;
  const Application* const application = owner_.GetApplication();
  if (const Container* const container = application ? application->GetContainer(owner_.GetRoot()) : nullptr) {
    const KivPoint converted = container->ScreenToClient({point->x, point->y}) - owner_.GetRootRect().Origin();
    *point = {converted.x, converted.y};
  }
  return TRUE;
}

BOOL RichEditHost::TxClientToScreen(LPPOINT point) {
  if (!point) return FALSE;
  const Application* const application = owner_.GetApplication();
  if (const Container* const container = application ? application->GetContainer(owner_.GetRoot()) : nullptr) {
    const KivPoint converted = container->ClientToScreen(KivPoint{point->x, point->y} + owner_.GetRootRect().Origin());
    *point = {converted.x, converted.y};
  }
  return TRUE;
}

HRESULT RichEditHost::TxGetClientRect(LPRECT rect) {
  *rect = GetClientRect();
  return S_OK;
}

HRESULT RichEditHost::TxGetViewInset(LPRECT rect) {
  *rect = {};
  return S_OK;
}

HRESULT RichEditHost::TxGetCharFormat(const CHARFORMATW** format) {
  *format = &char_format_;
  return S_OK;
}

HRESULT RichEditHost::TxGetParaFormat(const PARAFORMAT** format) {
  *format = reinterpret_cast<const PARAFORMAT*>(&para_format_);
  return S_OK;
}

HRESULT RichEditHost::TxGetBackStyle(TXTBACKSTYLE* style) {
  *style = TXTBACK_TRANSPARENT;
  return S_OK;
}

HRESULT RichEditHost::TxGetMaxLength(DWORD* length) {
  *length = max_length_;
  return S_FALSE;
}

HRESULT RichEditHost::TxGetScrollBars(DWORD* bars) {
  *bars = style_.multiline ? WS_VSCROLL | ES_AUTOVSCROLL : ES_AUTOHSCROLL;
  return S_OK;
}

HRESULT RichEditHost::TxGetPasswordChar(TCHAR* character) {
  *character = L'*';
  return S_OK;
}

HRESULT RichEditHost::TxGetAcceleratorPos(LONG* position) {
  *position = -1;
  return S_OK;
}

HRESULT RichEditHost::TxGetExtent(LPSIZEL extent) {
  *extent = extent_;
  return S_OK;
}

// A format that says it is larger than ours is copied only as far as ours goes.
HRESULT RichEditHost::OnTxCharFormatChange(const CHARFORMATW* format) {
  if (!format) return E_INVALIDARG;
  std::memcpy(&char_format_, format, std::min<size_t>(format->cbSize, sizeof(char_format_)));
  char_format_.cbSize = sizeof(char_format_);
  char_format_.szFaceName[LF_FACESIZE - 1] = L'\0';
  return S_OK;
}

HRESULT RichEditHost::OnTxParaFormatChange(const PARAFORMAT* format) {
  if (!format) return E_INVALIDARG;
  std::memcpy(&para_format_, format, std::min<size_t>(format->cbSize, sizeof(para_format_)));
  para_format_.cbSize = sizeof(para_format_);
  return S_OK;
}

HRESULT RichEditHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
  *bits = property_bits_ & mask;
  return S_OK;
}

HRESULT RichEditHost::TxNotify(DWORD notification, void*) {
  if (notification == EN_CHANGE) changes_.edited = true;
  return S_OK;
}

HIMC RichEditHost::TxImmGetContext() {
  const HWND window = GetWindow();
  return window ? ImmGetContext(window) : nullptr;
}

void RichEditHost::TxImmReleaseContext(HIMC context) { ImmReleaseContext(GetWindow(), context); }

HRESULT RichEditHost::TxGetSelectionBarWidth(LONG* width) {
  *width = 0;
  return S_OK;
}

}  // namespace Kiv
