#pragma once

#include <string>

// The one place where the runtime's log lines and script errors go. UI thread only.
namespace Kiv {

/// Receives one UTF-8 line without its line end.
using HostCallback = void (*)(void* context, const char* text);

/// Replaces the receiver; with a null function the lines are dropped.
void SetHostCallback(void* context, HostCallback function);

void InvokeHostCallback(const std::string& text);

}  // namespace Kiv
