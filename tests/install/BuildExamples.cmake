# cmake -DBUILD=<kiv's build> -DPREFIX=<folder> -DEXAMPLES=<folder> -DREADME=<folder> -DTOOLCHAIN=<file>
#       -P BuildExamples.cmake
#
# Installs kiv into PREFIX, and builds each installed example, the Lua module beside this file and the host of
# README.md, whose sources are in README, in a folder of EXAMPLES as a project of its own. Says nothing unless a step
# fails.
function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${EXAMPLES})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
foreach(project host=${PREFIX}/share/kiv/examples/host embed=${PREFIX}/share/kiv/examples/embed
                module=${CMAKE_CURRENT_LIST_DIR}/module readme=${README})
  string(REGEX MATCH "^[^=]+" name ${project})
  string(REGEX REPLACE "^[^=]+=" "" source ${project})
  run(${CMAKE_COMMAND} -S ${source} -B ${EXAMPLES}/${name} -G Ninja --toolchain ${TOOLCHAIN}
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${PREFIX})
  run(${CMAKE_COMMAND} --build ${EXAMPLES}/${name})
endforeach()
