# Run by CPack on the staged install tree before it is packed.
set(staged ${CPACK_TEMPORARY_DIRECTORY}/usr)
if(NOT EXISTS ${staged}/bin/tarvexa)
  return() # not the game's install tree (a source package)
endif()
# Debian's games live in /usr/games; the game still finds /usr/share/tarvexa from there as ../share/tarvexa.
file(MAKE_DIRECTORY ${staged}/games)
file(RENAME ${staged}/bin/tarvexa ${staged}/games/tarvexa)
file(REMOVE_RECURSE ${staged}/bin)
# Sections of no use at run time go, as dh_strip removes them.
find_program(strip_program strip REQUIRED)
execute_process(COMMAND ${strip_program} --remove-section=.comment --remove-section=.note ${staged}/games/tarvexa
                COMMAND_ERROR_IS_FATAL ANY)
