# zentrivo_embed_blob(<target> <SYMBOL> <file>): compiles the file's bytes into <target> as
# `const std::span<const std::uint8_t> SYMBOL` in namespace zentrivo.
function(zentrivo_embed_blob target symbol file)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp)
    add_custom_command(OUTPUT ${out}
        COMMAND ${ZENTRIVO_EMBED_COMMAND} blob ${out} ${symbol} ${file}
        DEPENDS ${file} $<$<NOT:$<BOOL:${ZENTRIVO_EMBED_TOOL}>>:zentrivo-embed>
        COMMENT "Embedding ${symbol}" VERBATIM)
    target_sources(${target} PRIVATE ${out})
endfunction()

# zentrivo_embed_bundle(<target> <directory> <stamp>): compiles every file below the directory,
# Brotli-compressed, into <target> as PAGE_BUNDLE. <stamp> is the file whose change means the
# directory was rebuilt.
function(zentrivo_embed_bundle target directory stamp)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_page_bundle.cpp)
    add_custom_command(OUTPUT ${out}
        COMMAND ${ZENTRIVO_EMBED_COMMAND} bundle ${out} ${directory}
        DEPENDS ${stamp} $<$<NOT:$<BOOL:${ZENTRIVO_EMBED_TOOL}>>:zentrivo-embed>
        COMMENT "Embedding the page bundle" VERBATIM)
    target_sources(${target} PRIVATE ${out})
endfunction()
