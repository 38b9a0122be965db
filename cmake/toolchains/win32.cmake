# 32-bit Windows. Floating point is SSE2's, so results equal those of the other systems. Hosts keep the stack aligned
# to four bytes only.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(mingw_flags "-msse2 -mfpmath=sse -mstackrealign")
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
