# A static library of setup-program code. Sources listed under WINDOWS are built
# only in the Windows build; HOST ones only in the host build.
function(add_program_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;WINDOWS;HOST" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(SETUP_WINDOWS)
    list(APPEND sources ${ARG_WINDOWS})
  else()
    list(APPEND sources ${ARG_HOST})
  endif()
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC program_options)
  if(SETUP_HOST)
    target_link_libraries(${name} PUBLIC hostwin)
  endif()
endfunction()

# The program libraries in link order, wrapped so that their mutual references resolve.
set(PROGRAM_LIBRARIES -Wl,--start-group core package engine wizard app -Wl,--end-group)

# The DLLs the setup program may import: KnownDLLs, which Windows always loads
# from its system folder, never from the program's own.
set(KNOWN_DLLS kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll comdlg32.dll)

# Fails the build when the import table of target names a DLL outside the list.
function(check_imports target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DFILE=$<TARGET_FILE:${target}>
            "-DALLOWED=${ARGN}" -P ${CMAKE_SOURCE_DIR}/cmake/check_imports.cmake
    VERBATIM)
endfunction()
