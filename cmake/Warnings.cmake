# Every target of ours compiles with warnings as errors.
function(zentrivo_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                                 -Wnon-virtual-dtor -Wconversion -Wno-sign-conversion
                                                 -Werror)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # GCC 12's optimiser reports std::optional<std::string> members as maybe
            # uninitialised where they cannot be; keep the warning visible without failing.
            target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized
                                                     -Wno-error=restrict)
        endif()
    endif()
endfunction()
