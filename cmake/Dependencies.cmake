# Finds the libraries that kiv calls. The presets point CMAKE_PREFIX_PATH at the ones that scripts/build-libraries
# makes; it may point at others.

# kiv_import(<target> HEADER <file> NAMES <library>... [FOLDER <below include/>] [LINK <item>...] [DEFINE <macro>...])
#
# These libraries come with a CMake package only in some builds, so all are found by a header and a library file.
function(kiv_import target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER;FOLDER" "NAMES;LINK;DEFINE")
  string(REGEX REPLACE "::.*" "" name ${target})
  find_path(${name}_INCLUDE_DIR ${arg_HEADER} PATH_SUFFIXES ${arg_FOLDER} REQUIRED)
  find_library(${name}_LIBRARY NAMES ${arg_NAMES} NAMES_PER_DIR REQUIRED)
  add_library(${target} UNKNOWN IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${${name}_LIBRARY})
  target_include_directories(${target} INTERFACE ${${name}_INCLUDE_DIR})
  target_link_libraries(${target} INTERFACE ${arg_LINK})
  target_compile_definitions(${target} INTERFACE ${arg_DEFINE})
endfunction()

find_package(Threads REQUIRED)
if(WIN32)
  set(libuv_needs advapi32 iphlpapi psapi user32 userenv ws2_32)
  set(skia_needs gdi32 ole32 user32 uuid)
else()
  find_package(Fontconfig REQUIRED)
  find_package(Freetype REQUIRED)
  set(libuv_needs ${CMAKE_DL_LIBS})
  set(skia_needs Fontconfig::Fontconfig Freetype::Freetype ${CMAKE_DL_LIBS})
endif()

kiv_import(ZLIB::ZLIB HEADER zlib.h NAMES z)
kiv_import(EXPAT::EXPAT HEADER expat.h NAMES expat DEFINE XML_STATIC)
kiv_import(GIF::GIF HEADER gif_lib.h NAMES gif)
kiv_import(HttpParser::HttpParser HEADER http_parser.h NAMES http_parser)
kiv_import(JPEG::JPEG HEADER jpeglib.h NAMES jpeg)
kiv_import(JsonC::JsonC HEADER json-c/json.h NAMES json-c)
kiv_import(Libuv::Libuv HEADER uv.h NAMES uv_a uv LINK Threads::Threads ${libuv_needs})
kiv_import(Libzip::Libzip HEADER zip.h NAMES zip LINK ZLIB::ZLIB DEFINE ZIP_STATIC)
kiv_import(Lua::Lua HEADER lua.h NAMES lua53)
kiv_import(PNG::PNG HEADER png.h NAMES png16 LINK ZLIB::ZLIB)
kiv_import(Skia::Skia HEADER include/core/SkCanvas.h FOLDER skia NAMES skia LINK Threads::Threads ${skia_needs})
kiv_import(SQLite::SQLite3 HEADER sqlite3.h NAMES sqlite3 LINK Threads::Threads)

if(BUILD_TESTING)
  find_package(GTest CONFIG REQUIRED)
  find_package(benchmark CONFIG REQUIRED)
  # Holds png/, jpeg/ and gif/: the pictures that come with the sources of the decoding libraries.
  find_file(KIV_SAMPLE_IMAGES_DIR share/samples PATHS ${CMAKE_PREFIX_PATH} NO_DEFAULT_PATH REQUIRED)
endif()
