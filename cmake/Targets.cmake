# The few kinds of target that kiv is made of.

# Which side of the platform seam this build takes.
if(WIN32)
  set(KIV_PLATFORM win32)
else()
  set(KIV_PLATFORM headless)
endif()

# What all of our own code is compiled with.
add_library(kiv_options INTERFACE)
target_include_directories(kiv_options INTERFACE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
target_compile_options(kiv_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers -Werror)
# Scripts choose coordinates and sizes freely, so signed overflow has to be harmless.
target_compile_options(kiv_options INTERFACE -fwrapv)
if(WIN32)
  target_compile_definitions(kiv_options INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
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

# kiv_add_test(<name> SOURCES <file>... [WIN32 <file>...] [HEADLESS <file>...] [LINK <target>...])
#
# One GoogleTest program, <name>_test. WIN32 and HEADLESS list the sources that only one platform builds.
function(kiv_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;WIN32;HEADLESS;LINK")
  string(TOUPPER ${KIV_PLATFORM} platform)
  add_executable(${name}_test ${arg_SOURCES} ${arg_${platform}})
  target_link_libraries(${name}_test PRIVATE kiv_test_main ${arg_LINK})
  add_test(NAME ${name} COMMAND ${name}_test)
endfunction()
