# Warnings for our own targets only (third-party headers are system includes).
function(rb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Woverloaded-virtual)
  if(RB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
