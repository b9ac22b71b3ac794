# Every target of ours compiles with warnings as errors.
function(zentrivo_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                                 -Wnon-virtual-dtor -Wconversion -Wno-sign-conversion
                                                 -Werror)
    endif()
endfunction()
