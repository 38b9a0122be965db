# The machine's own system, with the compiler that has the sanitizers and libFuzzer.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)

# The sanitizers follow frame pointers, through the libraries too, to say where memory was allocated.
set(CMAKE_C_FLAGS_INIT -fno-omit-frame-pointer)
set(CMAKE_CXX_FLAGS_INIT -fno-omit-frame-pointer)

foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT -fuse-ld=lld)
endforeach()
