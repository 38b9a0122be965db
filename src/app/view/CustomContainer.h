#pragma once

#include <kiv/container.h>

#include "app/view/Container.h"

namespace Kiv {

/// A surface that the host paints and feeds with input. It has no window, so all that concerns one does nothing.
class CustomContainer final : public Container {
 public:
  explicit CustomContainer(const ContainerHostCallbacks& host) : host_(host) {}

  bool Create(const KivRect&) override { return true; }
  void Destroy() override {}
  void* GetHandle() const override { return nullptr; }
  void Show() override {}
  void Hide() override {}
  KivRect GetRect() const override { return {}; }
  void SetRect(const KivRect&) override {}
  void SetPos(KivPoint) override {}
  void SetSize(KivSize) override {}
  KivPoint ScreenToClient(KivPoint point) const override { return point; }
  KivPoint ClientToScreen(KivPoint point) const override { return point; }

  /// The host has no mouse capture to rely on, so leaving the surface releases a left button that is still down.
  void MouseDown(KivPoint point, uint32_t button, uint32_t keys);
  void MouseUp(KivPoint point, uint32_t button, uint32_t keys);
  void MouseLeave();

  /// Draws, and takes everything that was invalidated so far as painted.
  void Paint(Graphic::Canvas& canvas, const KivRect& rect);

  /// The host has let go of its handle, and may free what its callbacks use, while the application may still keep
  /// the container bound: from now on the host hears nothing.
  void ForgetHost() { host_ = {}; }

 private:
  using RectCallback = decltype(ContainerHostCallbacks::invalidate);

  void Invalidate(const KivRect& rect) override;
  void SyncToRootView() override;
  void CallHost(RectCallback callback, const KivRect& rect) const;

  ContainerHostCallbacks host_;
  KivRect unpainted_;
  bool left_button_down_ = false;
};

/// A container's handle is the address of its Container part.
inline Container* FromHandle(KivContainer* handle) { return reinterpret_cast<Container*>(handle); }
inline KivContainer* ToHandle(Container* container) { return reinterpret_cast<KivContainer*>(container); }

}  // namespace Kiv
