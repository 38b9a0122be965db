#pragma once

namespace Kiv {

class Application;

/// Readies an application to run: tells the description readers of the classes that live above them, once for the
/// process, and installs the script interface in the application's state.
void RuntimeInit(Application& application);

}  // namespace Kiv
