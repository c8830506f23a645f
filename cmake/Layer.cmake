# slimetoy_layer(NAME folder...): a static library of every .cpp file below the
# given folders (recursively), entry points (*_main.cpp) left out. Globbing keeps
# the build files stable while files are added.
function(slimetoy_layer name)
  set(sources)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  if(NOT sources)
    # An empty layer still has to be a linkable target.
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${stub}" "")
    set(sources "${stub}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${SLIMETOY_WARNINGS})
endfunction()

# slimetoy_test_suite(NAME folder): one GoogleTest executable for every
# *_test.cpp file in tests/<folder>, registered with CTest.
function(slimetoy_test_suite name folder)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT found)
    return()
  endif()
  add_executable(${name} ${found})
  target_link_libraries(${name} PRIVATE slimetoy_game slimetoy_testsupport GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE ${SLIMETOY_WARNINGS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SLIMETOY_ASSETS=${PROJECT_BINARY_DIR}/assets")
endfunction()
