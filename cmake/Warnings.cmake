# Every target of ours compiles with warnings as errors.
function(zentrivo_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                                 -Wnon-virtual-dtor -Wconversion -Wno-sign-conversion
                                                 -Werror)
        zentrivo_optimiser_warning_exemption(${target})
    endif()
endfunction()

# The Windows layer's warnings: the same errors-as-warnings rule with GCC's basic sets. Only the
# compilers get them; the program's resource script goes to the resource compiler.
function(zentrivo_windows_warnings target)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Werror>")
    zentrivo_optimiser_warning_exemption(${target})
endfunction()

function(zentrivo_optimiser_warning_exemption target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12's optimiser reports std::optional<std::string> members as maybe
        # uninitialised where they cannot be (Status copied into a Result in an -O2 build);
        # keep the warning visible without failing.
        target_compile_options(${target} PRIVATE
            "$<$<COMPILE_LANGUAGE:C,CXX>:-Wno-error=maybe-uninitialized;-Wno-error=restrict>")
    endif()
endfunction()
