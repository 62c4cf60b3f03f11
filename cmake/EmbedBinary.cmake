# embed_binary(<target> <symbol> <file>)
# Links the bytes of <file> into <target> as `extern "C" const unsigned char
# <symbol>[]` and `<symbol>_end[]`.  A missing file is a configuration error.
function(embed_binary target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "embed_binary: ${file} does not exist")
  endif()
  set(include_line ".incbin \"${file}\"")
  file(CONFIGURE OUTPUT "${asm}" CONTENT
"    .section .rodata
    .balign 16
    .global ${symbol}
    .global ${symbol}_end
${symbol}:
    ${include_line}
${symbol}_end:
    .byte 0
    .section .note.GNU-stack,\"\",@progbits
")
  target_sources(${target} PRIVATE "${asm}")
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
endfunction()
