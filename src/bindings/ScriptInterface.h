#pragma once

namespace Kiv {

class Application;

/// Gives the application's scripts the whole script interface, in the one order that every run keeps: "__APP", the
/// global functions, the class tables, "Platform", then the "Net", "Storage" and system tables. What the state has
/// already is left as it is.
void InstallScriptInterface(Application& application);

}  // namespace Kiv
