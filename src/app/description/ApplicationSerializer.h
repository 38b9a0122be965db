#pragma once

#include "app/Template.h"

namespace Kiv {

class Application;

namespace ApplicationSerializer {

/// Reads an entry description: the application's ID, then its scripts, resources and events in document order, so each
/// sees what came before it. Does nothing unless the root element is "Application". The caller holds the application.
void Read(const SharedXmlNode& document, Application& application);

}  // namespace ApplicationSerializer
}  // namespace Kiv
