#pragma once

#include <optional>
#include <string>

namespace Kiv::Platform {

/// A library of native code. Once loaded it stays in the process, because its functions may be anywhere by then.
class SharedLibrary {
 public:
  /// The library that is already mapped under `path`, or else the one loaded from there.
  static std::optional<SharedLibrary> Load(const std::string& path);

  /// The exported function of that name, or null.
  template <class Signature>
  Signature* Find(const std::string& name) const {
    return reinterpret_cast<Signature*>(FindAddress(name));
  }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}

  void* FindAddress(const std::string& name) const;

  void* handle_;
};

}  // namespace Kiv::Platform
