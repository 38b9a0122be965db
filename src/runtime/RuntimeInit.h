#pragma once

namespace Kiv {

class Application;

/// Tells the description readers of the controllers, layouts and elements that live above them, once for the process.
/// An application can build views before it has run, so this comes with the first application made.
void RegisterElementTypes();

/// Readies an application to run: makes sure the description readers know every type, and installs the script
/// interface in the application's state.
void RuntimeInit(Application& application);

}  // namespace Kiv
