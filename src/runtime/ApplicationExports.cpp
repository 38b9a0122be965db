#include <kiv/application.h>

#include <algorithm>
#include <utility>

#include "app/Application.h"
#include "app/Manifest.h"
#include "app/view/CustomContainer.h"
#include "app/view/PixelScale.h"
#include "foundation/Export.h"
#include "foundation/KivData.h"
#include "foundation/XmlParser.h"
#include "graphics/Handles.h"
#include "runtime/RuntimeInit.h"
#include "script/ScriptState.h"

namespace Kiv {
namespace {

// The platform version that scripts see as the minimum.
constexpr uint32_t kPlatformVersion = 2;

// Runs `action` with the application held, and answers 1 unless it says otherwise.
template <class Action>
int WithApplication(KivApplication* handle, Action action) {
  return handle && Guarded([&] {
           const RefPtr<Application> application = FromHandle(handle);
           if constexpr (std::is_void_v<decltype(action(*application))>) {
             action(*application);
             return true;
           } else {
             return action(*application);
           }
         });
}

// Copies the text and a terminating zero, if there is a buffer and room for both.
void CopyOut(const std::string& text, char* buffer, unsigned size) {
  if (buffer && text.size() < size) std::copy_n(text.c_str(), text.size() + 1, buffer);
}

}  // namespace
}  // namespace Kiv

using Kiv::Application;
using Kiv::FromHandle;
using Kiv::Guarded;
using Kiv::RefPtr;
using Kiv::ToHandle;
using Kiv::View;
using Kiv::WithApplication;

KivApplication* kivCreateApplication(KivFileSystem* file_system) {
  return Guarded([&] {
    Kiv::RegisterElementTypes();
    return ToHandle(Kiv::MakeRef<Application>(FromHandle(file_system)).Leak());
  });
}

int kivRunApplication(KivApplication* app, const char* path) {
  return WithApplication(app, [&](Application& application) {
    Kiv::RuntimeInit(application);
    return path && application.Run(path);
  });
}

int kivDestroyApplication(KivApplication* app) {
  return WithApplication(app, [](Application& application) {
    // A host that destroys the application from onExit comes here twice when it started the exit itself.
    if (application.End()) application.Release();
  });
}

int kivSetApplicationCallback(KivApplication* app, const ApplicationCallbacks* callbacks) {
  return callbacks && WithApplication(app, [&](Application& application) { application.SetCallbacks(*callbacks); });
}

int kivShowApplication(KivApplication* app) {
  return WithApplication(app, [](Application& application) { application.SetVisible(true); });
}

int kivHideApplication(KivApplication* app) {
  return WithApplication(app, [](Application& application) { application.SetVisible(false); });
}

int kivGetApplicationID(KivApplication* app, char* buffer, unsigned size) {
  if (!app) return 0;
  const std::string& id = FromHandle(app)->GetName();
  Kiv::CopyOut(id, buffer, size);
  return static_cast<int>(id.size());
}

KivScriptEngine* kivGetScriptEngine(KivApplication* app) {
  return app ? FromHandle(app)->GetScriptEngine()->GetHandle() : nullptr;
}

KivFileSystem* kivGetFileSystem(KivApplication* app) {
  return app ? ToHandle(FromHandle(app)->GetFileSystem()) : nullptr;
}

int kivGetRect(KivApplication* app, KivRect* rect) {
  return rect && WithApplication(
                     app, [&](Application& application) { *rect = Kiv::Graphic::ToC(application.GetBoundsRect()); });
}

int kivSetRect(KivApplication* app, const KivRect* bounds) {
  return bounds && WithApplication(app, [&](Application& application) {
           application.ClampRootViewRects(Kiv::Graphic::FromC(*bounds));
         });
}

KivView* kivCreateRootView(KivApplication* app, const char* name) {
  if (!app || !name) return nullptr;
  return Guarded([&] { return ToHandle(FromHandle(app)->CreateRootView(name, true).Leak()); });
}

void kivDestroyRootView(KivApplication* app, KivView* view) {
  if (!app || !view) return;
  Guarded([&] {
    const auto owned = RefPtr<View>::Adopt(FromHandle(view));
    // The view knows whether its application is still there, which the handle does not.
    if (owned->GetApplication() == FromHandle(app)) FromHandle(app)->DestroyRootView(owned.get());
  });
}

int kivBindRootView(KivApplication* app, KivView* view, KivContainer* container) {
  return WithApplication(
      app, [&](Application& application) { return application.BindRootView(FromHandle(view), FromHandle(container)); });
}

int kivActivateView(KivApplication* app, KivView* view) {
  return view && WithApplication(app, [&](Application& application) { application.Activate(FromHandle(view)); });
}

int kivDeactivateView(KivApplication* app, KivView* view) {
  return view && WithApplication(app, [&](Application& application) {
           const RefPtr<View> held = FromHandle(view);
           application.Deactivate(held.get());
           held->ReleaseCache();
         });
}

KivView* kivGetRootView(KivApplication* app, const char* name) {
  return app && name ? ToHandle(FromHandle(app)->GetRootView(name)) : nullptr;
}

int kivGetRootViewCount(KivApplication* app) {
  return app ? static_cast<int>(FromHandle(app)->GetRootViewCount()) : -1;
}

// A host paints nothing under a view that says it covers its rectangle, so one that is hidden or halved does not.
int kivGetViewOpaque(KivView* view) { return view && FromHandle(view)->CoversBounds(); }

float kivGetPixelScale() { return Kiv::PixelScale::Get(); }

void kivSetPixelScale(float scale) { Kiv::PixelScale::Set(scale); }

int kivCheckAppVersion(const char* path) {
  if (!path) return KIV_APP_VERSION_INVALID;
  return Guarded([&]() -> int {
    const Kiv::ManifestRecord manifest =
        Kiv::ManifestReader::Read(Kiv::XmlParseString(Kiv::LoadManifestText(path)).value_or(Kiv::XmlNode()));
    if (manifest.min_version > manifest.target_version) return KIV_APP_VERSION_INVALID;
    return manifest.target_version < Kiv::kPlatformVersion ? KIV_APP_VERSION_OUTDATED : KIV_APP_VERSION_OK;
  });
}

int kivGetAppManifest(const char* path, char* buffer, unsigned* size) {
  return path && size && Guarded([&] {
           const auto manifest = Kiv::KivData::FromText(Kiv::LoadManifestText(path), Kiv::KivDataFormat::kXml);
           if (manifest.GetMemberCount() == 0) return false;
           const std::string json = manifest.ToText(Kiv::KivDataFormat::kJson);
           if (json.empty()) return false;
           const unsigned room = std::exchange(*size, static_cast<unsigned>(json.size() + 1));
           Kiv::CopyOut(json, buffer, room);
           return room >= *size;
         });
}
