# The same sources give the same program and package, whatever folder they are built in and whenever.
#
# Paths: the compiler writes source and build paths into debug information and __FILE__; both are
# mapped to short relative names (the build tree's more specific prefix is given last, and wins).
if(NOT MSVC)
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
endif()

# Time: RB_SOURCE_DATE_EPOCH, the date written into the man page and given to every file of the .deb.
# SOURCE_DATE_EPOCH from the environment when set; otherwise the last commit's time when this tree is
# a git checkout of its own; otherwise the date of the newest entry of packaging/changelog.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(RB_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(RB_SOURCE_DATE_EPOCH "")
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE _rb_top
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rb_rc)
    if(_rb_rc EQUAL 0 AND _rb_top STREQUAL CMAKE_SOURCE_DIR)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE RB_SOURCE_DATE_EPOCH
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(NOT RB_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog _rb_trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^.*>  " "" _rb_date "${_rb_trailer}")
    execute_process(COMMAND date -d "${_rb_date}" +%s OUTPUT_VARIABLE RB_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(NOT RB_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No build date: SOURCE_DATE_EPOCH='${RB_SOURCE_DATE_EPOCH}' is not a number of seconds")
endif()
