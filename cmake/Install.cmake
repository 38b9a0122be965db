# What `cmake --install` puts in a prefix, which is also what the release archive holds:
#
#   bin/                   kiv.dll, the DLLs that it needs, and the example host
#   include/               kiv/*.h, and Lua's headers for hosts and modules that use the same Lua
#   lib/                   the import libraries of kiv.dll and lua53.dll, and cmake/kiv/, the package for find_package
#   share/kiv/examples/    the sources of the example host and of the embedding example, which build against it
#   share/licenses/        the licences of the libraries in those DLLs

include(CMakePackageConfigHelpers)

install(TARGETS kiv EXPORT kivTargets RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
install(FILES ${runtime_dlls} DESTINATION bin)
install(DIRECTORY include/kiv DESTINATION include)

install(FILES ${Lua_INCLUDE_DIR}/lua.h ${Lua_INCLUDE_DIR}/luaconf.h ${Lua_INCLUDE_DIR}/lualib.h
              ${Lua_INCLUDE_DIR}/lauxlib.h ${Lua_INCLUDE_DIR}/lua.hpp
        DESTINATION include)
install(FILES ${Lua_LIBRARY} DESTINATION lib)

install(TARGETS kiv_host RUNTIME DESTINATION bin)
install(FILES examples/host/host.c examples/host/CMakeLists.txt DESTINATION share/kiv/examples/host)
install(DIRECTORY examples/embed/ DESTINATION share/kiv/examples/embed)

# The libraries that the build collected licences for, less those that only the tests use; and the compiler's
# runtime, whose DLLs ship too.
find_file(KIV_LICENSES_DIR share/licenses PATHS ${CMAKE_PREFIX_PATH} NO_DEFAULT_PATH REQUIRED)
install(DIRECTORY ${KIV_LICENSES_DIR}/ DESTINATION share/licenses PATTERN benchmark EXCLUDE PATTERN googletest EXCLUDE)
if(MINGW)
  install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION share/licenses/gcc-runtime OPTIONAL)
  install(FILES /usr/share/doc/mingw-w64-common/copyright DESTINATION share/licenses/mingw-w64 OPTIONAL)
endif()

# find_package(kiv) gives the targets kiv::kiv and kiv::lua.
set(package_dir lib/cmake/kiv)
install(EXPORT kivTargets NAMESPACE kiv:: DESTINATION ${package_dir})
cmake_path(GET Lua_LIBRARY FILENAME lua_import_library)
cmake_path(GET Lua_DLL FILENAME lua_dll)
configure_file(cmake/kivConfig.cmake.in kivConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kivConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kivConfig.cmake ${PROJECT_BINARY_DIR}/kivConfigVersion.cmake
        DESTINATION ${package_dir})
