# The browser build (the web preset). The toolchain's own C++ library lacks <coroutine> and its
# headers search path has none of the build machine's header-only libraries: both are given here.
set(RB_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${RB_HOST_HEADERS})
foreach(lib glm stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "The web build needs /usr/include/${lib} (scripts/setup installs it)")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${RB_HOST_HEADERS}/${lib} SYMBOLIC)
endforeach()
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/engine/backend/web/compat ${RB_HOST_HEADERS}
                    ${RB_HOST_HEADERS}/stb)
# The save file's reader reports a damaged file by exception: the browser build keeps them.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
# Built for size: the code is most of what a first visit downloads (figures in the README). Link-time
# optimisation at -Oz shrinks the .wasm. (Closure is left out: Debian's Emscripten has no compiler for it.)
add_compile_options(-Oz -flto)
add_link_options(-Oz -flto)
