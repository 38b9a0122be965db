# Cross-compiles for Windows with Debian's mingw-w64. With MINGW_USE_CLANG, clang compiles against the same headers and
# runtime, and its objects link with GCC's.
set(CMAKE_SYSTEM_NAME Windows)
set(triple ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_RC_COMPILER ${triple}-windres)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MINGW_USE_CLANG)

set(CMAKE_C_FLAGS_INIT "${mingw_flags}")
set(CMAKE_CXX_FLAGS_INIT "${mingw_flags}")

if(MINGW_USE_CLANG)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_CXX_COMPILER_TARGET ${triple})
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  execute_process(COMMAND ${triple}-g++-posix -print-file-name=include/c++
                  OUTPUT_VARIABLE headers OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND CMAKE_CXX_FLAGS_INIT
         " -femulated-tls -pthread -nostdinc++ -isystem ${headers} -isystem ${headers}/${triple}")
else()
  set(CMAKE_C_COMPILER ${triple}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
endif()

# A Lua error is an exception that crosses DLLs, which on 32-bit Windows takes one unwinder shared by all of them.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-shared-libgcc -static-libstdc++")
endforeach()

set(CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH} /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
foreach(kind INCLUDE LIBRARY PACKAGE)
  set(CMAKE_FIND_ROOT_PATH_MODE_${kind} ONLY)
endforeach()
