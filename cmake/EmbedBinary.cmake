# embed_binary(<target> <symbol> <file>)
# Links the bytes of <file> into <target> as `extern "C" const unsigned char
# <symbol>[]` and `<symbol>_end[]`.  A missing file is a configuration error.
function(embed_binary target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "embed_binary: ${file} does not exist")
  endif()
  if(EMSCRIPTEN)
    # WebAssembly objects name each data section and give every symbol a size.
    file(SIZE "${file}" size)
    file(CONFIGURE OUTPUT "${asm}" CONTENT
"    .section .rodata.${symbol},\"\",@
    .globl ${symbol}
    .type ${symbol},@object
    .p2align 4
${symbol}:
    .incbin \"${file}\"
    .size ${symbol}, ${size}
    .section .rodata.${symbol}_end,\"\",@
    .globl ${symbol}_end
    .type ${symbol}_end,@object
${symbol}_end:
    .byte 0
    .size ${symbol}_end, 1
")
  elseif(WIN32)
    # PE objects: read-only data goes to .rdata; there is no GNU stack note.
    file(CONFIGURE OUTPUT "${asm}" CONTENT
"    .section .rdata,\"dr\"
    .balign 16
    .globl ${symbol}
    .globl ${symbol}_end
${symbol}:
    .incbin \"${file}\"
${symbol}_end:
    .byte 0
")
  else()
    file(CONFIGURE OUTPUT "${asm}" CONTENT
"    .section .rodata
    .balign 16
    .global ${symbol}
    .global ${symbol}_end
${symbol}:
    .incbin \"${file}\"
${symbol}_end:
    .byte 0
    .section .note.GNU-stack,\"\",@progbits
")
  endif()
  target_sources(${target} PRIVATE "${asm}")
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
endfunction()
