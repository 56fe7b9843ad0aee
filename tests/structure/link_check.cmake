# The link check of a layer's library: a program linked with every object of zep71r_NAME and with
# nothing but the libraries that one links, so that a call up a layer, even from an object that
# nothing else in the library uses, has no definition and fails the build.
function(zep_link_check name)
  add_executable(link_check_${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/link_check.cpp)
  target_link_libraries(link_check_${name} PRIVATE -Wl,--whole-archive $<TARGET_FILE:zep71r_${name}>
                                                   -Wl,--no-whole-archive zep71r_${name})
endfunction()
