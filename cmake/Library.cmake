# kiv.dll: every layer, with the exports that src/kiv.def lists, and beside it the DLLs that it needs.

get_property(layers GLOBAL PROPERTY KIV_LAYERS)
add_library(kiv SHARED src/kiv.def)
foreach(layer IN LISTS layers)
  # From an archive the linker would take only the files that something refers to, and lose their static initialisers.
  target_sources(kiv PRIVATE $<TARGET_OBJECTS:${layer}>)
endforeach()
target_link_libraries(kiv PRIVATE ${layers})
target_link_options(kiv PRIVATE $<$<BOOL:${MINGW}>:LINKER:--exclude-all-symbols>)
target_include_directories(kiv INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:include>)
set_target_properties(kiv PROPERTIES PREFIX "" LINKER_LANGUAGE CXX)
add_library(kiv::kiv ALIAS kiv)

find_file(Lua_DLL lua53.dll PATH_SUFFIXES bin REQUIRED)
set(runtime_dlls ${Lua_DLL})
if(MINGW)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(unwinder libgcc_s_dw2-1.dll)
  else()
    set(unwinder libgcc_s_seh-1.dll)
  endif()
  foreach(name ${unwinder} libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND runtime_dlls ${path})
  endforeach()
endif()
file(COPY ${runtime_dlls} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
