#include <windows.h>

#include "platform/win32/Wide.h"
#include "support/HostLog.h"

namespace Kiv::Testing {
namespace {

void (*debug_output_reader)(std::string_view) = nullptr;

// Debugger output travels as an exception, which a process can catch itself. The text is its second parameter.
LONG WINAPI OnException(EXCEPTION_POINTERS* exception) {
  constexpr DWORD kWideOutput = 0x4001000A;
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (record.ExceptionCode == kWideOutput) {
    debug_output_reader(Platform::wide_to_utf8(reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1])));
  } else if (record.ExceptionCode == static_cast<DWORD>(DBG_PRINTEXCEPTION_C)) {
    debug_output_reader(reinterpret_cast<const char*>(record.ExceptionInformation[1]));
  } else {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void AttachDebugger(void (*reader)(std::string_view)) {
  if (!debug_output_reader) AddVectoredExceptionHandler(TRUE, OnException);
  debug_output_reader = reader;
}

}  // namespace Kiv::Testing
