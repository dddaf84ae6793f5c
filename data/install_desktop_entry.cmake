# Installs the desktop entry with Exec naming the installed program by its full path: a games
# folder is not on every session's PATH, and the prefix is known only when installing
# (cmake --install --prefix, cpack). Set by the install rule that includes it:
# BRAKVIK_DESKTOP_SOURCE, BRAKVIK_DESKTOP_STAGE (a build folder), BRAKVIK_PROGRAM (the
# program's path under the prefix).
set(program "${CMAKE_INSTALL_PREFIX}/${BRAKVIK_PROGRAM}")
if(program MATCHES "[^A-Za-z0-9/._+-]")
  # The entry's own quoting: the path in double quotes with " ` $ \ escaped, then every
  # backslash doubled as in any of the entry's strings.
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" program "${program}")
  string(REPLACE "\\" "\\\\" program "${program}")
  set(program "\"${program}\"")
endif()
file(READ "${BRAKVIK_DESKTOP_SOURCE}" entry)
string(REGEX MATCH "\nExec=[^\n]*" exec_line "${entry}")
string(REPLACE "${exec_line}" "\nExec=${program}" entry "${entry}")
get_filename_component(name "${BRAKVIK_DESKTOP_SOURCE}" NAME)
file(MAKE_DIRECTORY "${BRAKVIK_DESKTOP_STAGE}")
file(WRITE "${BRAKVIK_DESKTOP_STAGE}/${name}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${BRAKVIK_DESKTOP_DIR}" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     FILES "${BRAKVIK_DESKTOP_STAGE}/${name}")
