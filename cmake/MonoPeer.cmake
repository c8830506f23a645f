# The MS-NRBF peer of the slime file tests and benchmark: .NET's
# BinaryFormatter on Mono, compiled from the C# sources in tests/data/mono.
# Without mcs and mono the interoperability tests fail (they never skip).
find_program(SLIMETOY_MCS mcs)
find_program(SLIMETOY_MONO mono)
set(_peer_dir "${PROJECT_BINARY_DIR}/nrbf_peer")
set(_peer_src "${PROJECT_SOURCE_DIR}/tests/data/mono")
set(_peer_exe "${_peer_dir}/slimetoy-nrbf-peer.exe")

if(SLIMETOY_MCS AND SLIMETOY_MONO)
  set(_mcs ${SLIMETOY_MCS} -nologo -warnaserror)
  add_custom_command(
    OUTPUT "${_peer_exe}" "${_peer_dir}/SlimeToy.Records.dll" "${_peer_dir}/SlimeToy.Engine.dll"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_peer_dir}"
    COMMAND ${_mcs} -target:library "-out:${_peer_dir}/SlimeToy.Engine.dll" "${_peer_src}/Engine.cs"
    COMMAND ${_mcs} -target:library "-r:${_peer_dir}/SlimeToy.Engine.dll" "-out:${_peer_dir}/SlimeToy.Records.dll"
            "${_peer_src}/Records.cs"
    COMMAND ${_mcs} "-r:${_peer_dir}/SlimeToy.Engine.dll" "-r:${_peer_dir}/SlimeToy.Records.dll" "-out:${_peer_exe}"
            "${_peer_src}/Peer.cs"
    DEPENDS "${_peer_src}/Engine.cs" "${_peer_src}/Records.cs" "${_peer_src}/Peer.cs"
    COMMENT "Compiling the MS-NRBF peer with mcs"
    VERBATIM)
  add_custom_target(nrbf_peer ALL DEPENDS "${_peer_exe}")
  set(SLIMETOY_NRBF_PEER "${_peer_exe}" CACHE INTERNAL "MS-NRBF peer program")
else()
  message(WARNING "mcs or mono not found: the slime file interoperability tests will fail "
                  "(install the Debian packages mono-mcs and mono-runtime)")
  add_custom_target(nrbf_peer)
  set(SLIMETOY_NRBF_PEER "" CACHE INTERNAL "MS-NRBF peer program")
endif()

if(TARGET data_tests)
  add_dependencies(data_tests nrbf_peer slimetoy-cli)
  target_compile_definitions(data_tests PRIVATE
    "SLIMETOY_MONO=\"${SLIMETOY_MONO}\"" "SLIMETOY_NRBF_PEER=\"${SLIMETOY_NRBF_PEER}\""
    "SLIMETOY_CLI=\"$<TARGET_FILE:slimetoy-cli>\"")
  # The slime JSON form lives with the command-line tool; its tests live here.
  target_sources(data_tests PRIVATE "${PROJECT_SOURCE_DIR}/tools/cli/SlimeJson.cpp")
endif()

# The benchmark targets are made after the tests: wire them at the end of configuration.
function(slimetoy_wire_nrbf_bench)
  if(TARGET nrbf_bench)
    add_dependencies(nrbf_bench nrbf_peer)
    target_compile_definitions(nrbf_bench PRIVATE
      "SLIMETOY_MONO=\"${SLIMETOY_MONO}\"" "SLIMETOY_NRBF_PEER=\"${SLIMETOY_NRBF_PEER}\"")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL slimetoy_wire_nrbf_bench)
