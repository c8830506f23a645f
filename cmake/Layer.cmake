# Layers: one static library per layer of the code base, linked only to the
# layers below it, and an include check that keeps header-only includes in
# line too (linking alone misses those).
#
# slimetoy_layer(NAME FOLDERS folder... [DEPENDS layer...] [LIBS target...])
#   A static library of every .cpp file below the folders (recursively),
#   entry points (*_main.cpp) left out; globbing keeps the build files stable
#   while files are added. DEPENDS names the layers (or layer groups) below
#   it, LIBS the outside libraries it uses. Its files may include the headers
#   of its own folders and of every layer it depends on, directly or not.
# slimetoy_layer_group(NAME layer...)
#   An interface target linking the layers; as a dependency it allows them all.
# slimetoy_layer_variant(LAYER SUFFIX OPTION...)
#   The layer built again with other compile options (see below).
# slimetoy_layer_check()
#   After the last layer: the build step that scans every layer folder's
#   #include "..." lines (cmake/CheckLayers.cmake) and fails the build on an
#   include of a layer that is not below the including one. Every layer
#   library waits for it. Also a link probe per layer (see below).

# The sources of a layer: every .cpp below its folders but the entry points;
# an empty layer gets an empty file, so it is still a linkable library.
function(slimetoy_layer_sources name folders out)
  set(sources)
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  # Each platform's own files: the browser's in web/ folders, the headless
  # EGL context on the desktop only.
  set(kept)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${source}")
    if(EMSCRIPTEN AND rel MATCHES "/gl/EglContext\\.cpp$")
      continue()
    elseif(NOT EMSCRIPTEN AND rel MATCHES "(^|/)web/")
      continue()
    endif()
    list(APPEND kept "${source}")
  endforeach()
  set(sources ${kept})
  if(NOT sources)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(CONFIGURE OUTPUT "${stub}" CONTENT "")
    set(sources "${stub}")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Records the folders NAME's files may include: `folders` and all that the
# layers `below` allow.
function(slimetoy_layer_allows name folders below)
  set(allowed ${folders})
  foreach(layer IN LISTS below)
    get_property(theirs GLOBAL PROPERTY SLIMETOY_LAYER_ALLOWS_${layer})
    list(APPEND allowed ${theirs})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY SLIMETOY_LAYER_ALLOWS_${name} "${allowed}")
endfunction()

function(slimetoy_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;DEPENDS;LIBS")
  slimetoy_layer_sources(${name} "${arg_FOLDERS}" sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${SLIMETOY_WARNINGS})
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS} ${arg_LIBS})

  # What its files may include: its own folders and everything below.
  slimetoy_layer_allows(${name} "${arg_FOLDERS}" "${arg_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY SLIMETOY_LAYERS ${name})
  set_property(GLOBAL PROPERTY SLIMETOY_LAYER_FOLDERS_${name} "${arg_FOLDERS}")
  set_property(GLOBAL PROPERTY SLIMETOY_LAYER_DEPENDS_${name} "${arg_DEPENDS}")
  set_property(GLOBAL PROPERTY SLIMETOY_LAYER_LIBS_${name} "${arg_LIBS}")
endfunction()

function(slimetoy_layer_group name)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARGN})
  slimetoy_layer_allows(${name} "" "${ARGN}")
  set_property(GLOBAL PROPERTY SLIMETOY_LAYER_GROUP_${name} "${ARGN}")
endfunction()

# slimetoy_layer_variant(LAYER SUFFIX OPTION...): the layer (or group) built
# again from the same folders as LAYER<SUFFIX>, compiled with the options
# (PUBLIC: its users compile with them too), the variants of its own layers
# linked in place of theirs. The fuzz build's instrumented libraries.
function(slimetoy_layer_variant layer suffix)
  set(variant ${layer}${suffix})
  if(TARGET ${variant})
    return()
  endif()
  get_property(members GLOBAL PROPERTY SLIMETOY_LAYER_GROUP_${layer})
  if(members)
    set(linked)
    foreach(member IN LISTS members)
      slimetoy_layer_variant(${member} ${suffix} ${ARGN})
      list(APPEND linked ${member}${suffix})
    endforeach()
    add_library(${variant} INTERFACE)
    target_link_libraries(${variant} INTERFACE ${linked})
    return()
  endif()
  get_property(folders GLOBAL PROPERTY SLIMETOY_LAYER_FOLDERS_${layer})
  get_property(deps GLOBAL PROPERTY SLIMETOY_LAYER_DEPENDS_${layer})
  get_property(libs GLOBAL PROPERTY SLIMETOY_LAYER_LIBS_${layer})
  set(linked)
  foreach(dep IN LISTS deps)
    slimetoy_layer_variant(${dep} ${suffix} ${ARGN})
    list(APPEND linked ${dep}${suffix})
  endforeach()
  slimetoy_layer_sources(${variant} "${folders}" sources)
  add_library(${variant} STATIC ${sources})
  target_include_directories(${variant} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_options(${variant} PRIVATE ${SLIMETOY_WARNINGS} PUBLIC ${ARGN})
  target_link_libraries(${variant} PUBLIC ${linked} ${libs})
endfunction()

function(slimetoy_layer_check)
  # The rules: for every layer folder, the folders its files may include.
  get_property(layers GLOBAL PROPERTY SLIMETOY_LAYERS)
  set(rules "# Generated by cmake/Layer.cmake: folder -> folders it may include.\n")
  set(all_folders)
  set(inputs)
  foreach(layer IN LISTS layers)
    get_property(folders GLOBAL PROPERTY SLIMETOY_LAYER_FOLDERS_${layer})
    get_property(allowed GLOBAL PROPERTY SLIMETOY_LAYER_ALLOWS_${layer})
    foreach(folder IN LISTS folders)
      string(APPEND rules "set(\"LAYER_${folder}\" \"${layer}\")\n")
      string(APPEND rules "set(\"ALLOWS_${folder}\" \"${allowed}\")\n")
      list(APPEND all_folders ${folder})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp"
           "${PROJECT_SOURCE_DIR}/${folder}/*.h")
      list(APPEND inputs ${found})
    endforeach()
  endforeach()
  string(APPEND rules "set(LAYER_FOLDERS \"${all_folders}\")\n")
  set(rules_file "${PROJECT_BINARY_DIR}/layer_rules.cmake")
  file(CONFIGURE OUTPUT "${rules_file}" CONTENT "${rules}" @ONLY)

  set(stamp "${PROJECT_BINARY_DIR}/layer_check.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} "-DRULES=${rules_file}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DSTAMP=${stamp}"
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake"
    DEPENDS "${rules_file}" "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake" ${inputs}
    COMMENT "Checking the includes between layers"
    VERBATIM)
  add_custom_target(slimetoy_layer_check DEPENDS "${stamp}")
  foreach(layer IN LISTS layers)
    add_dependencies(${layer} slimetoy_layer_check)
  endforeach()

  set(SLIMETOY_LAYER_RULES "${rules_file}" PARENT_SCOPE)
  # The browser build links one page; the desktop build probes the layers.
  if(EMSCRIPTEN)
    return()
  endif()
  # Link probes: every layer linked whole into an empty program with only the
  # layers below it, so a call into a layer above (or into an outside library
  # it does not name) fails to link even when no program uses that code yet.
  set(probe_main "${PROJECT_BINARY_DIR}/layer_probe_main.cpp")
  file(CONFIGURE OUTPUT "${probe_main}" CONTENT "int main() { return 0; }\n")
  foreach(layer IN LISTS layers)
    add_executable(${layer}_link_probe "${probe_main}")
    target_link_libraries(${layer}_link_probe PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
    set_target_properties(${layer}_link_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/layer_probes")
  endforeach()
  set(SLIMETOY_LAYER_RULES "${rules_file}" PARENT_SCOPE)
endfunction()

# slimetoy_test_suite(NAME folder): one GoogleTest executable for every
# *_test.cpp file in tests/<folder>, registered with CTest.
function(slimetoy_test_suite name folder)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT found)
    return()
  endif()
  add_executable(${name} ${found})
  target_link_libraries(${name} PRIVATE slimetoy_game slimetoy_testsupport GTest::gmock)
  target_compile_options(${name} PRIVATE ${SLIMETOY_WARNINGS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SLIMETOY_ASSETS=${PROJECT_BINARY_DIR}/assets")
endfunction()
