/*
 * Implements the Desktop functions for a build without windows, through a container whose
 * operations do nothing and whose queries give fixed answers. The Window controller runs against
 * it as usual, but hears no close, drag or activation from it.
 */
#include "controls/TopLevelContainer.h"

// Without a desktop there are no windows: a container is made, but its window never is.
namespace Kiv {
namespace {

class WindowlessContainer final : public TopLevelContainer {
 public:
  // Success promises no window here: GetHandle still answers null.
  bool Create(const KivRect&) override { return true; }
  // Raises no destroyed_event, so Window::OnContainerDestroyed does not run in answer to
  // CloseWindow.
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

  void SetTitle(std::string_view) override {}
  void SetResizeBorder(const KivRect&) override {}
  void SetMaxSize(KivSize) override {}
  void SetMinSize(KivSize) override {}
  void SetAllowClose(bool) override {}
  bool IsTopMost() const override { return false; }
  void SetTopMost(bool) override {}
  void SetForeground() override {}
  void BeginDragOrResize(KivPoint) override {}

 private:
  void Invalidate(const KivRect&) override {}
  void SyncToRootView() override {}
};

}  // namespace

RefPtr<TopLevelContainer> Desktop::MakeContainer() { return MakeRef<WindowlessContainer>(); }

// Without a work area, Window::OpenContainer skips PlaceChild.
std::optional<KivRect> Desktop::GetWorkArea() { return std::nullopt; }

void Desktop::QuitMessageLoop() {}

}  // namespace Kiv
