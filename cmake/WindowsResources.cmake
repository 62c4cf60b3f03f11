# windows_resources(<target> <description>): the Windows program <target>
# gets the icon made from data/icons/ and its version information.
function(windows_resources target description)
  set(icon_file ${PROJECT_BINARY_DIR}/taluvern.ico)
  set(sizes 16 24 32 48 64 128 256)
  list(TRANSFORM sizes REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/data/icons/taluvern_\\1.png" OUTPUT_VARIABLE pictures)
  if(NOT TARGET taluvern_icon)
    add_custom_command(OUTPUT ${icon_file}
      COMMAND bash ${PROJECT_SOURCE_DIR}/windows/make_icon.sh ${icon_file} ${pictures}
      DEPENDS ${PROJECT_SOURCE_DIR}/windows/make_icon.sh ${pictures}
      VERBATIM)
    add_custom_target(taluvern_icon DEPENDS ${icon_file})
  endif()
  set(program ${target})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${icon_file})
  add_dependencies(${target} taluvern_icon)
endfunction()
