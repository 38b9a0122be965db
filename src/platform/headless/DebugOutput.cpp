#include "platform/DebugOutput.h"

#include "platform/headless/Driver.h"

namespace Kiv::Platform {
namespace {

void (*debug_output_reader)(std::string_view) = nullptr;

}  // namespace

void WriteDebugOutput(std::string_view text) {
  if (debug_output_reader) debug_output_reader(text);
}

void Headless::SetDebugOutputReader(void (*reader)(std::string_view)) { debug_output_reader = reader; }

}  // namespace Kiv::Platform
