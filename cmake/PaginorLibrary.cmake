# A subject folder's library: its sources, and its own folder as the include path that the
# libraries linking it get. A folder reaches only the headers of what it links.
function(paginor_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# A program that sets PAGINOR_STATIC_LINK (the e-book launcher) gets the libraries' archives.
set(PAGINOR_STATIC "$<BOOL:$<TARGET_PROPERTY:PAGINOR_STATIC_LINK>>")
