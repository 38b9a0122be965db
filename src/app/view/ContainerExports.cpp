/*
 * Lets a host drive a container through plain C functions. Creating one fills a table of entry
 * points, which turn a handle and plain values into a call on a CustomContainer, by way of Enter
 * and under Guarded. The handle owns one reference, from creation until kivDestroyContainer gives
 * it back.
 */
#include <kiv/container.h>

#include <memory>

#include "app/view/CustomContainer.h"
#include "app/view/PixelScale.h"
#include "foundation/Export.h"
#include "foundation/Strings.h"
#include "graphics/Canvas.h"
#include "graphics/Handles.h"

namespace Kiv {
namespace {

// Calls a member of the host's container.
template <auto Member, class... Args>
void Enter(KivContainer* handle, Args&&... args) {
  // The cast is unchecked: the handle has to be one whose container is a CustomContainer. A null
  // handle does nothing.
  if (handle) Guarded([&] { std::invoke(Member, static_cast<CustomContainer*>(FromHandle(handle)), args...); });
}

// Takes its arguments by value, so that their types can be deduced from the table's function
// pointers; Enter's forwarding references would not match those.
template <auto Member, class... Args>
void EnterWithValues(KivContainer* handle, Args... args) {
  Enter<Member>(handle, args...);
}

// A call with x 10 and y 20 reaches the member as the point {10, 20}. The member's answer is
// dropped.
template <auto Member, class... Args>
void EnterAtPoint(KivContainer* handle, int x, int y, Args... args) {
  Enter<Member>(handle, KivPoint{x, y}, args...);
}

void Paint(KivContainer* handle, CanvasHandle canvas, int left, int top, int right, int bottom) {
  if (canvas) Enter<&CustomContainer::Paint>(handle, *Graphic::FromHandle(canvas), KivRect{left, top, right, bottom});
}

// Sizes the root view, since CustomContainer's own SetSize does nothing.
void SetSize(KivContainer* handle, int width, int height) {
  Enter<&Container::SetRootSize>(handle, KivSize{width, height});
}

void SetID(KivContainer* handle, const char* id) { Enter<&Container::SetID>(handle, OrEmpty(id)); }

void SetData(KivContainer* handle, const char* text, const char* format) {
  const bool is_xml = OrEmpty(format) == "xml";
  if (!text || (!is_xml && OrEmpty(format) != "json")) return;
  // FromText runs before Enter is entered, so it needs a guard of its own.
  Guarded([&] {
    Enter<&Container::SetData>(handle, KivData::FromText(text, is_xml ? KivDataFormat::kXml : KivDataFormat::kJson));
  });
}

constexpr ContainerEntryPoints kEntryPoints = {
    .click = EnterAtPoint<&Container::OnClick>,
    .doubleClick = EnterAtPoint<&Container::OnDblClick>,
    .mouseDown = EnterAtPoint<&CustomContainer::MouseDown>,
    .mouseUp = EnterAtPoint<&CustomContainer::MouseUp>,
    .mouseMove = EnterAtPoint<&Container::OnMouseMove>,
    .mouseEnter = EnterWithValues<&Container::OnMouseEnter>,
    .mouseLeave = EnterWithValues<&CustomContainer::MouseLeave>,
    .mouseWheel = EnterAtPoint<&Container::OnMouseWheel>,
    .keyDown = EnterWithValues<&Container::OnKeyDown>,
    .keyUp = EnterWithValues<&Container::OnKeyUp>,
    .paint = Paint,
    .setSize = SetSize,
    .setID = SetID,
    .setData = SetData,
};

// A canvas for the host that draws in logical units.
template <class Target>
CanvasHandle NewScaledCanvas(Target target) {
  auto canvas = std::make_unique<Graphic::Canvas>(std::move(target));
  // At a scale of 1.5, what the host draws at 10 lands on pixel 15.
  canvas->Scale(PixelScale::Get(), PixelScale::Get());
  return Graphic::ToHandle(canvas.release());
}

}  // namespace
}  // namespace Kiv

KivContainer* kivCreateContainer(ContainerEntryPoints* entry_points, const ContainerHostCallbacks* host) {
  if (!entry_points || !host) return nullptr;
  return Kiv::Guarded([&] {
    // The callbacks are copied, so the host's struct need not outlive this call.
    auto container = Kiv::MakeRef<Kiv::CustomContainer>(*host);
    *entry_points = Kiv::kEntryPoints;
    return Kiv::ToHandle(container.Leak());
  });
}

void kivDestroyContainer(KivContainer* container) {
  if (!container) return;
  Kiv::Guarded([&] {
    Kiv::Container* const destroyed = Kiv::FromHandle(container);
    // Has to come before the release, which may destroy the container.
    if (auto* const custom = dynamic_cast<Kiv::CustomContainer*>(destroyed)) custom->ForgetHost();
    destroyed->Release();
  });
}

CanvasHandle kivCreateContainerCanvas(int width, int height) {
  return Kiv::Guarded([&]() -> CanvasHandle {
    const Kiv::KivSize size = Kiv::PixelScale::ToPixelSize({width, height});
    // An empty size still gets a canvas, one without a bitmap; null is left for a bitmap that
    // could not be made.
    if (size.width < 1 || size.height < 1) return Kiv::NewScaledCanvas(size);
    const Kiv::RefPtr bitmap = Kiv::Graphic::Bitmap::Create(size);
    return bitmap ? Kiv::NewScaledCanvas(bitmap) : nullptr;
  });
}

CanvasHandle kivCreateContainerCanvasFromBitmap(BitmapHandle bitmap) {
  if (!bitmap) return nullptr;
  return Kiv::Guarded([&] { return Kiv::NewScaledCanvas(Kiv::RefPtr(Kiv::Graphic::FromHandle(bitmap))); });
}
