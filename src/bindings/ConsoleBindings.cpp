#include <locale>
#include <sstream>
#include <string>

#include "bindings/SystemTables.h"
#include "foundation/Strings.h"
#include "platform/DebugOutput.h"
#include "script/LuaBinder.h"
#include "script/LuaMethod.h"

namespace Kiv::Bindings {
namespace {

using LuaBinder::Def;
using LuaBinder::Method;

void WriteLine(std::string line) { Platform::WriteDebugOutput(line.append("\r\n")); }

void Dump(std::ostream& out, const KivData& value, int indent) {
  switch (value.GetType()) {
    case KivData::Type::kNull:
      out << "null";
      break;
    case KivData::Type::kBool:
      out << (value.GetBool() ? "true" : "false");
      break;
    case KivData::Type::kInteger:
      out << value.GetInt();
      break;
    case KivData::Type::kNumber:
      // As the stream would write it in the classic locale, which on some C libraries it gets by switching the
      // whole process's locale for a moment.
      out << FormatGeneral(value.GetDouble(), 6);
      break;
    case KivData::Type::kString:
      out << '"' << value.GetString() << '"';
      break;
    case KivData::Type::kTable: {
      const std::string margin(indent, ' ');
      out << '{';
      for (const auto& [key, member] : value.Members()) {
        out << '\n' << margin << '[' << key << "] = ";
        Dump(out, member, indent + 4);
      }
      for (size_t i = 0; i < value.GetElementCount(); ++i) {
        out << '\n' << margin << '[' << i + 1 << "] = ";
        Dump(out, value.GetElement(i), indent + 4);
      }
      out << '\n' << std::string(indent - 4, ' ') << '}';
      break;
    }
  }
}

void WriteDump(const KivData& value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << '\n';
  Dump(out, value, 4);
  WriteLine(std::move(out).str());
}

// Only a string, not a number that could be one, is written as it is.
void Log(LuaArgs& args) {
  lua_State* const L = args.GetState();
  if (lua_type(L, 1) == LUA_TSTRING) {
    WriteLine(lua_tostring(L, 1));
  } else if (lua_istable(L, 1)) {
    WriteDump(LuaTableToKivData(L, 1));
  }
}

void Table(LuaArgs& args) {
  if (lua_istable(args.GetState(), 1)) WriteDump(LuaTableToKivData(args.GetState(), 1));
}

}  // namespace

void RegisterConsole(lua_State* L) {
  LuaBinder::LuaNamespace(L, "Console")[{
      Def("Log", Method<&Log>),
      Def("Table", Method<&Table>),
  }];
}

}  // namespace Kiv::Bindings
