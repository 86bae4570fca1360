# Run by cpack after it installed the build into its staging folder, before it packs the .deb
# (CPACK_PRE_BUILD_SCRIPTS). The program moves to /usr/games, where Debian keeps games; from there it
# still finds its assets as ../share/rollingbits/assets. What the strip at install left in the program
# that only names the compiler (.comment, .note) goes too, as Debian's own packaging tools do.
foreach(stage IN LISTS CPACK_TEMPORARY_INSTALL_DIRECTORY)
  set(usr "${stage}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT EXISTS "${usr}/${CPACK_RB_BINDIR}/rollingbits")
    message(FATAL_ERROR "stage.cmake: no ${usr}/${CPACK_RB_BINDIR}/rollingbits to move to games/")
  endif()
  file(MAKE_DIRECTORY "${usr}/games")
  file(CHMOD "${usr}/games" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                        WORLD_READ WORLD_EXECUTE)
  file(RENAME "${usr}/${CPACK_RB_BINDIR}/rollingbits" "${usr}/games/rollingbits")
  file(GLOB left "${usr}/${CPACK_RB_BINDIR}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${usr}/${CPACK_RB_BINDIR}")
  endif()
  execute_process(COMMAND "${CPACK_RB_STRIP}" --remove-section=.comment --remove-section=.note
                          "${usr}/games/rollingbits" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
