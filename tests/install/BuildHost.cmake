# cmake -DBUILD=<kiv's build> -DPREFIX=<folder> -DHOST=<folder> -DTOOLCHAIN=<file> -P BuildHost.cmake
#
# Installs kiv into PREFIX, and builds the installed example host in HOST as a project of its own. Says nothing unless
# a step fails.
function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${HOST})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
run(${CMAKE_COMMAND} -S ${PREFIX}/share/kiv/examples/host -B ${HOST} -G Ninja --toolchain ${TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${PREFIX})
run(${CMAKE_COMMAND} --build ${HOST})
