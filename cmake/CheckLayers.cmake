# The include check between layers (cmake -P; see cmake/Layer.cmake):
#   cmake -DRULES=layer_rules.cmake -DSOURCE_DIR=<tree> [-DSTAMP=file] -P CheckLayers.cmake
# Reads every .h and .cpp below the layer folders of RULES in SOURCE_DIR.
# An #include "a/b/C.h" belongs to the longest layer folder it starts with
# (or to the top folder "a" of the tree when no layer has it: tools/, tests/,
# ...); it must be one of the folders the including file's layer allows.
# Lists every offending line and fails, else writes STAMP.
cmake_minimum_required(VERSION 3.25)
include("${RULES}")

# The folder an include path belongs to: the longest layer folder it starts
# with (layer folders are one to three levels deep), else the tree's top
# folder it starts with, else "".
function(owner_of path out)
  string(REPLACE "/" ";" parts "${path}")
  list(LENGTH parts n)
  math(EXPR n "${n} - 1")  # the last part is the file
  if(n GREATER 3)
    set(n 3)
  endif()
  while(n GREATER 0)
    list(SUBLIST parts 0 ${n} head)
    string(REPLACE ";" "/" prefix "${head}")
    if(DEFINED "LAYER_${prefix}")
      set(${out} "${prefix}" PARENT_SCOPE)
      return()
    endif()
    math(EXPR n "${n} - 1")
  endwhile()
  if(path MATCHES "^([^/]+)/" AND IS_DIRECTORY "${SOURCE_DIR}/${CMAKE_MATCH_1}")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
foreach(folder IN LISTS LAYER_FOLDERS)
  set(layer "${LAYER_${folder}}")
  set(allowed "${ALLOWS_${folder}}")
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(file IN LISTS files)
    # A file in a nested layer folder is checked with that folder.
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
    owner_of("${rel}" home)
    if(NOT home STREQUAL folder)
      continue()
    endif()
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        continue()
      endif()
      set(included "${CMAKE_MATCH_1}")
      owner_of("${included}" target)
      if(target STREQUAL "" OR target IN_LIST allowed)
        continue()
      endif()
      if(DEFINED "LAYER_${target}")
        set(what "layer ${LAYER_${target}} (${target}/)")
      else()
        set(what "${target}/, which no library may use")
      endif()
      string(APPEND faults "  ${rel}: #include \"${included}\": ${layer} (${folder}/) may not include ${what}\n")
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that break the layers (a layer includes only itself and the layers "
                      "below it; see cmake/Layer.cmake and the folder table in README.md):\n${faults}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
