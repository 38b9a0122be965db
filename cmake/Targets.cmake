# The few kinds of target that kiv is made of.

# Which side of the platform seam this build takes.
if(WIN32)
  set(KIV_PLATFORM win32)
else()
  set(KIV_PLATFORM headless)
endif()

set(KIV_SANITIZERS "" CACHE STRING "The sanitizers to build with, as -fsanitize takes them")

# What all of our own code is compiled with.
add_library(kiv_options INTERFACE)
target_include_directories(kiv_options INTERFACE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
target_compile_options(kiv_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers -Werror)
# Scripts choose coordinates and sizes freely, so signed overflow has to be harmless.
target_compile_options(kiv_options INTERFACE -fwrapv)
if(WIN32)
  target_compile_definitions(kiv_options INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
endif()
if(KIV_SANITIZERS)
  target_compile_definitions(kiv_options INTERFACE _GLIBCXX_ASSERTIONS)
  target_compile_options(kiv_options INTERFACE -fsanitize=${KIV_SANITIZERS} -fno-sanitize-recover=all)
  target_link_options(kiv_options INTERFACE -fsanitize=${KIV_SANITIZERS})
  set(is_program $<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>)
  target_sources(kiv_options INTERFACE $<${is_program}:${PROJECT_SOURCE_DIR}/tests/toolchain/SanitizerDefaults.c>)
endif()

# kiv_add_layer(<name> SOURCES <file>... [PUBLIC <target>...] [PRIVATE <target>...])
#
# One layer, as the static library kiv_<name>.
function(kiv_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  add_library(kiv_${name} STATIC ${arg_SOURCES})
  target_link_libraries(kiv_${name} PUBLIC kiv_options ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  set_property(GLOBAL APPEND PROPERTY KIV_LAYERS kiv_${name})
endfunction()

# What scripts/test builds for the tsan preset, and what scripts/fuzz builds.
add_custom_target(threaded_tests)
add_custom_target(fuzzers)

# kiv_add_test(<name> [THREADS] SOURCES <file>... [WIN32 <file>...] [HEADLESS <file>...] [LINK <target>...])
#
# One GoogleTest program, <name>_test. WIN32 and HEADLESS list the sources that only one platform builds. With THREADS
# it also runs under ThreadSanitizer.
function(kiv_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "THREADS" "" "SOURCES;WIN32;HEADLESS;LINK")
  string(TOUPPER ${KIV_PLATFORM} platform)
  add_executable(${name}_test ${arg_SOURCES} ${arg_${platform}})
  # GoogleMock goes before Skia: both hold std::shared_ptr's type information, and MinGW's linker warns about its size
  # if it sees clang's copy before GCC's.
  target_link_libraries(${name}_test PRIVATE kiv_test_main GTest::gmock ${arg_LINK})
  # Optimising a test takes far longer than running it.
  target_compile_options(${name}_test PRIVATE -O0)
  add_test(NAME ${name} COMMAND ${name}_test)
  if(arg_THREADS)
    set_tests_properties(${name} PROPERTIES LABELS threads)
    add_dependencies(threaded_tests ${name}_test)
  endif()
endfunction()

# kiv_add_fuzzer(<name> SOURCES <file>... [LINK <target>...] [CORPUS <folder of sample inputs>])
#
# One libFuzzer program, <name>_fuzzer, for scripts/fuzz. Only the fuzz preset links it. The other headless presets
# compile it, so that it keeps up with the code it calls.
function(kiv_add_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CORPUS" "SOURCES;LINK")
  if(WIN32)
    return()
  elseif(KIV_SANITIZERS MATCHES fuzzer)
    add_executable(${name}_fuzzer ${arg_SOURCES})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name}_fuzzer)
    if(arg_CORPUS)
      cmake_path(ABSOLUTE_PATH arg_CORPUS)
      file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/seeds)
      file(CREATE_LINK ${arg_CORPUS} ${PROJECT_BINARY_DIR}/seeds/${name} SYMBOLIC)
    endif()
  else()
    add_library(${name}_fuzzer OBJECT ${arg_SOURCES})
  endif()
  target_link_libraries(${name}_fuzzer PRIVATE kiv_options ${arg_LINK})
endfunction()
