# embed_binary(<target> <symbol> <file>)
# Links the bytes of <file> into <target> as `extern "C" const unsigned char
# <symbol>[]` and `<symbol>_end[]`.  A missing file embeds nothing, so the
# program then reports the data as corrupt instead of failing to build.
function(embed_binary target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S")
  if(EXISTS "${file}")
    set(include_line ".incbin \"${file}\"")
  else()
    message(WARNING "embed_binary: ${file} does not exist; ${symbol} is empty")
    set(include_line "")
  endif()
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
  if(EXISTS "${file}")
    set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
  endif()
endfunction()
