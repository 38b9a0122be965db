#include "controls/win/WindowContainer.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "app/Application.h"
#include "controls/ResizeBorder.h"
#include "controls/TextBox.h"
#include "foundation/Export.h"
#include "platform/win32/Wide.h"

namespace Kiv {
namespace {

constexpr wchar_t kClassName[] = L"KivWin";
constexpr DWORD kStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
// Moving the window must neither activate it nor reorder it, and the view has decided its size already.
constexpr UINT kPlaceFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;

// The messages that the focused text box takes straight from the window, in the order they are tested.
constexpr UINT kTextBoxMessages[] = {
    WM_CHAR,
    WM_SYSCHAR,
    WM_SYSKEYDOWN,
    WM_SYSKEYUP,
    WM_IME_SETCONTEXT,
    WM_IME_STARTCOMPOSITION,
    WM_IME_COMPOSITION,
    WM_IME_CONTROL,
    WM_IME_ENDCOMPOSITION,
    WM_IME_COMPOSITIONFULL,
    WM_IME_NOTIFY,
    WM_IME_SELECT,
    WM_IME_CHAR,
    WM_IME_REQUEST,
    WM_IME_KEYDOWN,
    WM_IME_KEYUP,
};

HINSTANCE GetOwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&GetOwnModule), &module);
  return module;
}

// The window procedure finds its container in the window's user data, which is cleared when the two part.
WindowContainer* FromWindow(HWND window) {
  return reinterpret_cast<WindowContainer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool RegisterWindowClass(WNDPROC procedure) {
  static const bool registered = [procedure] {
    const WNDCLASSEXW window_class{
        .cbSize = sizeof(WNDCLASSEXW),
        .style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
        .lpfnWndProc = procedure,
        .hInstance = GetOwnModule(),
        .hCursor = LoadCursorW(nullptr, IDC_ARROW),
        .hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
        .lpszClassName = kClassName,
    };
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

using UpdateIndirect = BOOL(WINAPI*)(HWND, const UPDATELAYEREDWINDOWINFO*);

// Only where it exists can a part of the window be updated.
UpdateIndirect GetUpdateIndirect() {
  static const UpdateIndirect function = [] {
    const HMODULE user32 = LoadLibraryW(L"User32.dll");
    return user32 ? reinterpret_cast<UpdateIndirect>(
                        reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindowIndirect")))
                  : nullptr;
  }();
  return function;
}

KivPoint PointOf(LPARAM lparam) { return {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

HCURSOR CursorFor(ResizeZone zone) {
  switch (zone) {
    case ResizeZone::kTopLeft:
    case ResizeZone::kBottomRight:
      return LoadCursorW(nullptr, IDC_SIZENWSE);
    case ResizeZone::kTopRight:
    case ResizeZone::kBottomLeft:
      return LoadCursorW(nullptr, IDC_SIZENESW);
    case ResizeZone::kTop:
    case ResizeZone::kBottom:
      return LoadCursorW(nullptr, IDC_SIZENS);
    case ResizeZone::kLeft:
    case ResizeZone::kRight:
      return LoadCursorW(nullptr, IDC_SIZEWE);
    case ResizeZone::kNone:
      break;
  }
  return nullptr;
}

// The mouse buttons, and the keys whose state tells whether each is down.
struct ButtonKey {
  uint32_t button;
  int key;
};
constexpr ButtonKey kButtonKeys[] = {
    {MK_LBUTTON, VK_LBUTTON},   {MK_RBUTTON, VK_RBUTTON},   {MK_MBUTTON, VK_MBUTTON},
    {MK_XBUTTON1, VK_XBUTTON1}, {MK_XBUTTON2, VK_XBUTTON2},
};

// As far as the thread has read the system's input: a button's message tells it, and a message that a program sent
// does not.
bool IsButtonDown(uint32_t button) {
  const auto found = std::ranges::find(kButtonKeys, button, &ButtonKey::button);
  return found != std::end(kButtonKeys) && GetKeyState(found->key) < 0;
}

bool HasNoBorder(const KivRect& border) {
  return border.left == 0 && border.top == 0 && border.right == 0 && border.bottom == 0;
}

}  // namespace

WindowContainer::~WindowContainer() {
  if (!window_) return;
  // Nobody hears of this window any more, so it must not reach this container either.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(std::exchange(window_, nullptr));
}

bool WindowContainer::Create(const KivRect& rect) {
  if (window_ || !RegisterWindowClass(&WindowProcedure)) return true;
  const RefPtr self(this);
  CreateWindowExW(kExStyle, kClassName, nullptr, kStyle, rect.left, rect.top, rect.Width(), rect.Height(), nullptr,
                  nullptr, GetOwnModule(), this);
  if (HasWindow()) {
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  }
  return true;
}

void WindowContainer::Destroy() {
  if (HasWindow()) DestroyWindow(window_);
}

void WindowContainer::Show() {
  const View* const root = GetRootView();
  const Application* const application = root ? root->GetApplication() : nullptr;
  if (!HasWindow() || !application || !application->IsShown() || !root->GetVisible()) return;
  const RefPtr self(this);
  ShowWindow(window_, SW_SHOW);
  if (!HasWindow()) return;
  dirty_ = KivRect::At({}, GetSize());
  InvalidateRect(window_, nullptr, TRUE);
  UpdateWindow(window_);
}

void WindowContainer::Hide() {
  const View* const root = GetRootView();
  const Application* const application = root ? root->GetApplication() : nullptr;
  if (!HasWindow() || !application) return;
  if (application->IsShown() && root->GetVisible()) return;
  const RefPtr self(this);
  ShowWindow(window_, SW_HIDE);
}

KivRect WindowContainer::GetRect() const {
  RECT rect{};
  if (HasWindow()) GetWindowRect(window_, &rect);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

void WindowContainer::SetRect(const KivRect& rect) {
  if (!HasWindow()) return;
  const RefPtr self(this);
  SetWindowPos(window_, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), kPlaceFlags);
}

void WindowContainer::SetPos(KivPoint position) {
  if (!HasWindow()) return;
  const RefPtr self(this);
  SetWindowPos(window_, nullptr, position.x, position.y, 0, 0, kPlaceFlags | SWP_NOSIZE);
}

void WindowContainer::SetSize(KivSize size) {
  if (!HasWindow()) return;
  const RefPtr self(this);
  SetWindowPos(window_, nullptr, 0, 0, size.width, size.height, kPlaceFlags | SWP_NOMOVE);
}

KivPoint WindowContainer::ScreenToClient(KivPoint point) const {
  POINT converted{point.x, point.y};
  if (HasWindow()) ::ScreenToClient(window_, &converted);
  return {converted.x, converted.y};
}

KivPoint WindowContainer::ClientToScreen(KivPoint point) const {
  POINT converted{point.x, point.y};
  if (HasWindow()) ::ClientToScreen(window_, &converted);
  return {converted.x, converted.y};
}

void WindowContainer::SetTitle(std::string_view title) {
  if (HasWindow()) SetWindowTextW(window_, Platform::utf8_to_wide(title).c_str());
}

// `choose(side, limit)` gives the side within the limit; a negative limit is none.
template <class Choose>
void WindowContainer::EnforceLimit(KivSize limit, Choose choose) {
  if (!HasWindow()) return;
  const KivSize size = GetSize();
  const KivSize limited{limit.width >= 0 ? choose(size.width, limit.width) : size.width,
                        limit.height >= 0 ? choose(size.height, limit.height) : size.height};
  if (limited == size) return;
  const RefPtr self(this);
  SetWindowPos(window_, nullptr, 0, 0, limited.width, limited.height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

void WindowContainer::SetMaxSize(KivSize size) {
  if (std::exchange(limits_.max, size) == size) return;
  EnforceLimit(size, [](int32_t side, int32_t limit) { return std::min(side, limit); });
}

void WindowContainer::SetMinSize(KivSize size) {
  if (std::exchange(limits_.min, size) == size) return;
  EnforceLimit(size, [](int32_t side, int32_t limit) { return std::max(side, limit); });
}

bool WindowContainer::IsTopMost() const {
  return HasWindow() && (GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void WindowContainer::SetTopMost(bool top_most) {
  if (!HasWindow()) return;
  const RefPtr self(this);
  SetWindowPos(window_, top_most ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void WindowContainer::SetForeground() {
  if (HasWindow()) SetForegroundWindow(window_);
}

// The system's own loop moves or resizes the window, and returns when the button is let go.
void WindowContainer::BeginDragOrResize(KivPoint point) {
  if (!HasWindow()) return;
  const RefPtr self(this);
  const ResizeZone zone = HasNoBorder(border_) ? ResizeZone::kNone : FindResizeZone(point, GetSize(), border_);
  const WPARAM command = zone == ResizeZone::kNone ? SC_MOVE | HTCAPTION : SC_SIZE | static_cast<WPARAM>(zone);
  const KivPoint on_screen = ClientToScreen(point);
  ReleaseCapture();
  if (HasWindow()) SendMessageW(window_, WM_SYSCOMMAND, command, MAKELPARAM(on_screen.x, on_screen.y));
}

void WindowContainer::Invalidate(const KivRect& rect) {
  if (!HasWindow()) return;
  dirty_ = KivRect::Union(dirty_, rect);
  const RECT invalid{rect.left, rect.top, rect.right, rect.bottom};
  InvalidateRect(window_, &invalid, TRUE);
}

void WindowContainer::SyncToRootView() {
  const View* const root = GetRootView();
  if (!HasWindow() || !root) return;
  const KivRect wanted = root->GetRect();
  if (wanted == GetRect()) return;
  const RefPtr self(this);
  SetWindowPos(window_, nullptr, wanted.left, wanted.top, wanted.Width(), wanted.Height(), kPlaceFlags);
}

// The system calls this, and nothing may unwind into it. A message whose handling failed, which in practice means that
// memory ran out, counts as handled.
LRESULT CALLBACK WindowContainer::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return Guarded(LRESULT{0}, [&] { return Dispatch(window, message, wparam, lparam); });
}

LRESULT WindowContainer::Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* const created = static_cast<WindowContainer*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    created->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  const RefPtr<WindowContainer> container = FromWindow(window);
  if (!container) return DefWindowProcW(window, message, wparam, lparam);

  std::optional<LRESULT> result = container->ProcessMessage(message, wparam, lparam);
  if (!result) result = DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    container->window_ = nullptr;
    container->destroyed_event.Raise(container.get());
  }
  return *result;
}

std::optional<LRESULT> WindowContainer::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  const RefPtr self(this);
  switch (message) {
    case WM_CREATE:
    case WM_DESTROY:
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      Resize();
      return 0;
    case WM_MOVE:
      // The position of the client area, which is the whole window.
      if (const RefPtr root = GetRootView()) root->SetPos(PointOf(lparam));
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(PointOf(lparam), wparam);
      return 0;
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      OnMouseLeave();
      mouse_inside_ = false;
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(ScreenToClient(PointOf(lparam)), LOWORD(wparam), GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA);
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on no view of the tree does not take the mouse.
      if (const RefPtr root = GetRootView(); root && root->HitTestView(PointOf(lparam))) {
        ButtonDown(PointOf(lparam), 1, static_cast<uint32_t>(wparam));
      }
      return 0;
    case WM_LBUTTONUP:
      ButtonUp(PointOf(lparam), 1, static_cast<uint32_t>(wparam));
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      ButtonDown(PointOf(lparam), 2, static_cast<uint32_t>(wparam));
      return 0;
    case WM_RBUTTONUP:
      ButtonUp(PointOf(lparam), 2, static_cast<uint32_t>(wparam));
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      ButtonDown(PointOf(lparam), 16, static_cast<uint32_t>(wparam));
      return 0;
    case WM_MBUTTONUP:
      ButtonUp(PointOf(lparam), 16, static_cast<uint32_t>(wparam));
      return 0;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_XBUTTONUP: {
      const uint32_t button = HIWORD(wparam) == XBUTTON1 ? 32 : HIWORD(wparam) == XBUTTON2 ? 64 : 0;
      const bool down = message != WM_XBUTTONUP;
      if (down && GetCapture() != window_) SetCapture(window_);
      if (button == 0) {
        if (!down && GetCapture() == window_) ReleaseCapture();
      } else {
        down ? ButtonDown(PointOf(lparam), button, LOWORD(wparam)) : ButtonUp(PointOf(lparam), button, LOWORD(wparam));
      }
      return 0;
    }
    case WM_KEYDOWN:
      OnKeyDown(LOWORD(wparam), LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_KEYUP:
      OnKeyUp(LOWORD(wparam), LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_NCCALCSIZE:
      // The client area is the whole window.
      if (wparam == 0) *reinterpret_cast<RECT*>(lparam) = {};
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_NCPAINT:
      return 0;
    case WM_NCACTIVATE:
      return 1;
    case WM_ACTIVATE:
      FireActivate(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_SETCURSOR:
      if (!resize_cursor_) return std::nullopt;
      SetCursor(resize_cursor_);
      return 1;
    case WM_GETMINMAXINFO:
      ApplyLimits(*reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case WM_CLOSE:
      close_event.Raise(this);
      // The system destroys the window only if that is allowed by now.
      if (allow_close_) return std::nullopt;
      return 0;
    case WM_SETTINGCHANGE:
      if (wparam == SPI_SETWORKAREA) FollowWorkArea();
      return 0;
    case WM_ENTERSIZEMOVE:
      size_move_start_event.Raise(this);
      return std::nullopt;
    case WM_EXITSIZEMOVE:
      size_move_end_event.Raise(this);
      return std::nullopt;
    default:
      if (std::ranges::find(kTextBoxMessages, message) != std::end(kTextBoxMessages)) {
        return ForwardToTextBox(message, wparam, lparam);
      }
      return std::nullopt;
  }
}

// A listener of the press may start a modal loop, such as the system's move loop, a popup menu or a drag, which reads
// the release itself. The press ends when the loop returns.
void WindowContainer::ButtonDown(KivPoint point, uint32_t button, uint32_t keys) {
  if (GetCapture() != window_) SetCapture(window_);
  if (IsButtonDown(button)) pressed_buttons_ |= button;
  ++pressing_;
  OnMouseDown(point, button, keys);
  --pressing_;
  EndReleasedPresses();
  LeaveIfMouseGone();
}

// The mouse-up goes first, and the click only to the view that was pressed.
void WindowContainer::ButtonUp(KivPoint point, uint32_t button, uint32_t keys) {
  pressed_buttons_ &= ~button;
  if (GetCapture() == window_) ReleaseCapture();
  OnMouseUp(point, button, keys);
  OnClick(point, button, keys);
  LeaveIfMouseGone();
}

// A loop that a press or a click has started, a menu or a drag, takes the mouse and may end with it elsewhere, and the
// leave that the window would have heard then may never come.
void WindowContainer::LeaveIfMouseGone() {
  POINT cursor{};
  RECT rect{};
  if (!mouse_inside_ || !HasWindow() || !GetCursorPos(&cursor) || !GetWindowRect(window_, &rect) ||
      PtInRect(&rect, cursor)) {
    return;
  }
  if (tracking_leave_) {
    TRACKMOUSEEVENT track{.cbSize = sizeof(TRACKMOUSEEVENT), .dwFlags = TME_CANCEL | TME_LEAVE, .hwndTrack = window_};
    TrackMouseEvent(&track);
    tracking_leave_ = false;
  }
  mouse_inside_ = false;
  OnMouseLeave();
}

// The tree hears each release that went elsewhere, where the mouse is now and with the buttons that are still down,
// and no click follows. A loop may also have ended the tracking of the mouse's leave, which the next move asks for.
void WindowContainer::EndReleasedPresses() {
  if (pressing_ > 0 || pressed_buttons_ == 0) return;
  uint32_t released = 0;
  for (const auto& [button, key] : kButtonKeys) {
    if ((pressed_buttons_ & button) != 0 && GetKeyState(key) >= 0) released |= button;
  }
  if (released == 0) return;
  pressed_buttons_ &= ~released;
  tracking_leave_ = false;
  POINT cursor{};
  GetCursorPos(&cursor);
  const KivPoint point = ScreenToClient({cursor.x, cursor.y});
  uint32_t keys = (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0);
  for (const auto& [button, key] : kButtonKeys) keys |= GetKeyState(key) < 0 ? button : 0;
  for (const auto& [button, key] : kButtonKeys) {
    if ((released & button) != 0) OnPressEnded(point, button, keys);
  }
}

// The canvas and the section are one pixel larger than the window, and only what is dirty is drawn and sent.
// A paint that runs out of memory shows what it could draw. The window is validated all the same, or the system would
// ask again at once for the paint that failed.
void WindowContainer::Paint() {
  PAINTSTRUCT paint;
  BeginPaint(window_, &paint);
  Guarded([&] { PaintDirty(); });
  dirty_ = {};
  EndPaint(window_, &paint);
}

void WindowContainer::PaintDirty() {
  const KivRect dirty = KivRect::Intersect(dirty_, KivRect::At({}, GetSize()));
  if (!dirty.IsEmpty()) {
    if (canvas_ && GetRootView()) {
      {
        const Graphic::ScopedSave save(*canvas_);
        canvas_->Clear(dirty);
        Guarded([&] { Draw(*canvas_, dirty); });
      }
      const Graphic::PixelView from = bitmap_->GetPixels().Crop(dirty);
      const Graphic::PixelView to = surface_.GetPixels().Crop(dirty);
      const int32_t rows = std::min(from.height, to.height);
      const size_t row_bytes = static_cast<size_t>(std::min(from.width, to.width)) * sizeof(Graphic::Pixel);
      for (int32_t row = 0; row < rows; ++row) std::memcpy(to.Row(row).data(), from.Row(row).data(), row_bytes);
    }
    UpdateLayered(dirty);
  }
}

void WindowContainer::UpdateLayered(const KivRect& dirty) const {
  if (IsIconic(window_) || !surface_.GetDC()) return;
  const KivRect rect = GetRect();
  POINT position{rect.left, rect.top};
  SIZE size{rect.Width(), rect.Height()};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const RECT dirty_rect{dirty.left, dirty.top, dirty.right, dirty.bottom};
  if (const UpdateIndirect update = GetUpdateIndirect()) {
    const UPDATELAYEREDWINDOWINFO info{
        .cbSize = sizeof(UPDATELAYEREDWINDOWINFO),
        .hdcDst = nullptr,
        .pptDst = &position,
        .psize = &size,
        .hdcSrc = surface_.GetDC(),
        .pptSrc = &source,
        .crKey = 0,
        .pblend = &blend,
        .dwFlags = ULW_ALPHA,
        .prcDirty = &dirty_rect,
    };
    update(window_, &info);
  } else {
    UpdateLayeredWindow(window_, nullptr, &position, &size, surface_.GetDC(), &source, 0, &blend, ULW_ALPHA);
  }
}

// The root view's listeners may resize the window again from inside this, so the buffers follow the size that the
// window has when they return, not the one that this message announced.
void WindowContainer::Resize() {
  if (const RefPtr root = GetRootView(); root && root->GetSize() != GetSize()) {
    root->SetSize(GetSize());
    if (!HasWindow()) return;
  }
  const KivSize size = GetSize();
  const KivSize buffer{size.width + 1, size.height + 1};
  canvas_.reset();
  bitmap_ = Graphic::Bitmap::Create(buffer);
  if (bitmap_) {
    canvas_ = std::make_unique<Graphic::Canvas>(bitmap_);
    canvas_->Clear();
  }
  surface_.Resize(buffer);
  dirty_ = KivRect::At({}, size);
  InvalidateRect(window_, nullptr, TRUE);
  UpdateWindow(window_);
}

void WindowContainer::MouseMove(KivPoint point, WPARAM keys) {
  EndReleasedPresses();
  if (!HasWindow()) return;
  if (!tracking_leave_) {
    TRACKMOUSEEVENT track{.cbSize = sizeof(TRACKMOUSEEVENT), .dwFlags = TME_LEAVE, .hwndTrack = window_};
    tracking_leave_ = TrackMouseEvent(&track);
  }
  if (!mouse_inside_) {
    OnMouseEnter();
    mouse_inside_ = true;
  }
  OnMouseMove(point, static_cast<uint32_t>(keys));
  if (!HasWindow()) return;
  UpdateWindow(window_);
  resize_cursor_ = HasNoBorder(border_) ? nullptr : CursorFor(FindResizeZone(point, GetSize(), border_));
}

// The focused object sees its focus go with the activation and come back with it, if it is still in the tree.
void WindowContainer::FireActivate(bool active) {
  activate_event.Raise(this, active);
  const RefPtr root = GetRootView();
  if (!root) return;
  if (active) {
    const RefPtr saved = std::exchange(saved_focus_, nullptr).Lock();
    if (saved && saved->GetRoot() == root) root->SetFocusedObject(saved.get());
  } else {
    saved_focus_ = root->GetFocusedObject();
    root->SetFocusedObject(nullptr);
  }
}

void WindowContainer::ApplyLimits(MINMAXINFO& info) const {
  if (limits_.max.width >= 0) info.ptMaxTrackSize.x = info.ptMaxSize.x = limits_.max.width;
  if (limits_.max.height >= 0) info.ptMaxTrackSize.y = info.ptMaxSize.y = limits_.max.height;
  if (limits_.min.width >= 0) info.ptMinTrackSize.x = limits_.min.width;
  if (limits_.min.height >= 0) info.ptMinTrackSize.y = limits_.min.height;
}

// A window that lies wholly outside the shrunken work area comes back to its nearest edge; one that still touches it
// stays.
void WindowContainer::FollowWorkArea() {
  RECT area;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return;
  const KivRect rect = GetRect();
  KivPoint position = rect.Origin();
  bool moved = false;
  if (rect.right <= area.left) position.x = area.left, moved = true;
  if (rect.bottom <= area.top) position.y = area.top, moved = true;
  if (rect.left >= area.right) position.x = area.right - rect.Width(), moved = true;
  if (rect.top >= area.bottom) position.y = area.bottom - rect.Height(), moved = true;
  if (!moved) return;
  SetWindowPos(window_, nullptr, position.x, position.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOOWNERZORDER |
                   SWP_NOSENDCHANGING);
}

std::optional<LRESULT> WindowContainer::ForwardToTextBox(UINT message, WPARAM wparam, LPARAM lparam) {
  const View* const root = GetRootView();
  const RefPtr text_box = root ? ObjectCast<TextBox>(root->GetFocusedObject()) : nullptr;
  if (!text_box || !text_box->IsEnabled() || !text_box->IsVisible()) return std::nullopt;
  return text_box->ForwardMessage({message, wparam, lparam});
}

// Windows are made on the UI thread, which the host's message loop serves.
RefPtr<TopLevelContainer> Desktop::MakeContainer() { return MakeRef<WindowContainer>(); }

std::optional<KivRect> Desktop::GetWorkArea() {
  RECT area;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return std::nullopt;
  return KivRect{area.left, area.top, area.right, area.bottom};
}

void Desktop::QuitMessageLoop() { PostQuitMessage(0); }

}  // namespace Kiv
