#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bindings/SystemTables.h"
#include "foundation/HostCallbackSlot.h"
#include "foundation/Strptime.h"
#include "platform/Browser.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Cursor.h"
#include "platform/Guid.h"
#include "platform/Input.h"
#include "platform/LocalTime.h"
#include "platform/PopupMenu.h"
#include "platform/Screen.h"
#include "platform/TopWindows.h"
#include "script/LuaBinder.h"
#include "script/LuaMethod.h"

namespace Kiv::Bindings {
namespace {

using LuaBinder::Def;
using LuaBinder::DefValue;
using LuaBinder::LuaTable;
using LuaBinder::Method;

// The system's keyboard and mouse event flags.
constexpr int kKeyUp = 2;
enum Command : int32_t { kCut = 100, kCopy = 101, kPaste = 102, kSelectAll = 103, kQuit = 104, kUser = 9000 };

const char* GetOS() { return "Windows"; }

// Milliseconds since the system started, which wrap as a 32-bit count does.
uint32_t Tick() { return static_cast<uint32_t>(Platform::GetUptime()); }

// The text as local standard time, since the fields that the format leaves out stay zero, the daylight-saving flag
// among them. Only the low 32 bits are kept, so a moment after January 2038 is negative.
int32_t Strptime(std::string_view text, std::string_view format) {
  std::tm time{};
  if (!Kiv::Strptime(text, format, time)) return -1;
  const std::optional<int64_t> seconds = Platform::LocalTimeToSeconds(time);
  return seconds ? static_cast<int32_t>(static_cast<uint32_t>(*seconds)) : -1;
}

std::tuple<KivData, int32_t> GetCommandLineArgs() {
  const std::vector<std::string> arguments = Platform::GetCommandLineArguments().value_or(std::vector<std::string>());
  KivData table;
  table.MakeTable();
  for (size_t i = 0; i < arguments.size(); ++i) *table.Element(i) = KivData(arguments[i]);
  return {std::move(table), static_cast<int32_t>(arguments.size())};
}

std::string NewGuid() {
  const std::optional<Platform::Guid> guid = Platform::NewGuid();
  if (!guid) return {};
  const auto& d = guid->data4;
  char text[37];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid->data1, guid->data2,
                guid->data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
  return text;
}

std::tuple<int32_t, int32_t> GetScreenSize() {
  const Platform::ScreenSize size = Platform::GetScreenSize();
  return {size.width, size.height};
}

std::tuple<int32_t, int32_t, int32_t, int32_t> GetWorkArea() {
  const Platform::ScreenArea area = Platform::GetWorkArea();
  return {area.left, area.top, area.right, area.bottom};
}

// Whatever the system opens, it opens with the program registered for it, and a path names a program to run. So only
// URLs of the web and of mail are let through. The URL becomes an argument of that program, quoted: a quote or a
// control character, which no URL holds unescaped, could end it and pass the rest as further arguments.
bool IsBrowsable(std::string_view url) {
  for (const char c : url) {
    if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  const size_t colon = url.find(':');
  if (colon == url.npos) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

void OpenURLInBrowser(std::string_view url) {
  if (!IsBrowsable(url)) {
    InvokeHostCallback("OpenURLInBrowser:refused, only http, https and mailto URLs are opened");
    return;
  }
  Platform::OpenUrl(url);
}

void ShowAll() { Platform::BringWindowsToFront("KivWin"); }

void SetCursor(std::string_view name) {
  using Platform::CursorShape;
  Platform::SetCursorShape(name == "ARROW"  ? CursorShape::kArrow
                           : name == "HAND" ? CursorShape::kHand
                                            : CursorShape::kNone);
}

void SendControlKey(uint8_t letter) {
  constexpr uint8_t kControl = 0x11;
  Platform::SendKeyboardInput(kControl, 0, 0);
  Platform::SendKeyboardInput(letter, 0, 0);
  Platform::SendKeyboardInput(letter, 0, kKeyUp);
  Platform::SendKeyboardInput(kControl, 0, kKeyUp);
}

int32_t PopupMenu(const KivData& items) {
  if (!items.IsTable()) {
    InvokeHostCallback("PopMenu:bad argument #1(expect table)");
    return -1;
  }
  std::vector<Platform::MenuItem> menu;
  for (const KivData& item : items.Elements()) {
    if (!item.IsTable()) continue;
    const KivData& text = item.GetMember("text");
    const KivData& command = item.GetMember("cmd");
    std::string label = text.IsStringOrNumber() ? text.GetString() : std::string();
    if (label.empty()) {
      menu.emplace_back();
    } else if (command.IsNumber()) {
      const int32_t id = command.GetInt();
      const bool greyed = id == kPaste ? !Platform::HasClipboardText() : item.GetMember("disable").GetBool();
      menu.push_back({id, std::move(label), greyed});
    }
  }

  // Another window may have become active while the menu was open, so a built-in command goes to the menu's owner,
  // and keys are only typed while they reach it.
  const std::optional<Platform::MenuChoice> chosen = Platform::ShowPopupMenu(menu);
  if (!chosen) return -1;
  const auto type_to_owner = [&](uint8_t letter) {
    if (Platform::IsForegroundWindow(chosen->owner)) SendControlKey(letter);
    return 0;
  };
  switch (chosen->command) {
    case kCut:
      return type_to_owner('X');
    case kCopy:
      return type_to_owner('C');
    case kPaste:
      return type_to_owner('V');
    case kSelectAll:
      return type_to_owner('A');
    case kQuit:
      Platform::CloseWindow(chosen->owner);
      return 0;
    default:
      return chosen->command;
  }
}

}  // namespace

void RegisterSystem(lua_State* L) {
  const LuaBinder::LuaNamespace system(L, "System");
  system[{Def("GetOS", Method<&GetOS>)}];
  system[{Def("Tick", Method<&Tick>), Def("Strptime", Method<&Strptime>)}];
  RegisterConsole(L);
  RegisterNotification(L);
  system[{
      LuaTable("Environment")[{Def("GetCommandLineArgs", Method<&GetCommandLineArgs>)}],
      LuaTable("Guid")[{Def("NewGuid", Method<&NewGuid>)}],
      LuaTable("Input")[{
          Def("KeybdEvent", Method<&Platform::SendKeyboardInput>),
          Def("MouseEvent", Method<&Platform::SendMouseInput>),
          DefValue("EXTENDEDKEY", 1),
          DefValue("KEYUP", kKeyUp),
          DefValue("MOVE", 1),
          DefValue("LEFTDOWN", 2),
          DefValue("LEFTUP", 4),
          DefValue("RIGHTDOWN", 8),
          DefValue("RIGHTUP", 16),
          DefValue("MIDDLEDOWN", 32),
          DefValue("MIDDLEUP", 64),
          DefValue("XDOWN", 128),
          DefValue("WHEEL", 2048),
          DefValue("VIRTUALDESK", 16384),
          DefValue("ABSOLUTE", 32768),
      }],
      LuaTable("Screen")[{
          Def("GetScreenSize", Method<&GetScreenSize>),
          Def("GetWorkArea", Method<&GetWorkArea>),
      }],
      LuaTable("SysCommand")[{Def("OpenURLInBrowser", Method<&OpenURLInBrowser>)}],
      LuaTable("Window")[{
          Def("ShowAll", Method<&ShowAll>),
          Def("SetCursor", Method<&SetCursor>),
          Def("PopupMenu", Method<&PopupMenu>),
          LuaTable("Clipboard")[{Def("GetText", Method<&Platform::GetClipboardText>)}],
      }],
      LuaTable("Command")[{
          DefValue("CUT", kCut),
          DefValue("COPY", kCopy),
          DefValue("PASTE", kPaste),
          DefValue("SELECTALL", kSelectAll),
          DefValue("QUIT", kQuit),
          DefValue("USER", kUser),
      }],
  }];
}

}  // namespace Kiv::Bindings
