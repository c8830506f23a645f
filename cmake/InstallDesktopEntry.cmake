# Run by `cmake --install`: writes the desktop entry with the path the
# program is installed at in this install (the --prefix given then), so the
# entry starts it even from a prefix that is not on PATH.
# In: DESKTOP_IN (template), DESKTOP_OUT (file to write), BINDIR (relative to
# the prefix, or absolute), CMAKE_INSTALL_PREFIX (set by cmake --install).
if(IS_ABSOLUTE "${BINDIR}")
  set(program "${BINDIR}/slimetoy")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${BINDIR}/slimetoy")
endif()
cmake_path(NORMAL_PATH program)
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(SLIMETOY_EXEC "${program}")
else()
  # The entry's quoting: the argument in double quotes, ", `, $ and \ behind a
  # backslash that the file's own escaping doubles, % as %%.
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\\\\\1" quoted "${program}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(SLIMETOY_EXEC "\"${quoted}\"")
endif()
# TryExec is a plain string: the path as it is, backslashes doubled.
string(REPLACE "\\" "\\\\" SLIMETOY_PROGRAM "${program}")
configure_file("${DESKTOP_IN}" "${DESKTOP_OUT}" @ONLY)
