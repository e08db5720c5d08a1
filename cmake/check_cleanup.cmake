# cmake -DOBJDUMP=... -DFILE=cleanup.exe -DMAP=cleanup.map -P check_cleanup.cmake
#
# Post-link check of the cleanup program. The uninstall run finds the two text
# areas in a copy of this file by the first "FILEFILE" and the first "PATHPATH"
# and writes a path over each, so the shipped file must have:
#   - the first "FILEFILE" at the start of the file area, which the program reads
#     (the symbol CleanupPatchAreas in the link map), holding "FILE" 128 times and
#     followed by 4 zero bytes;
#   - the first "PATHPATH" 516 bytes further on, holding "PATH" 128 times and
#     followed by a zero byte;
#   - a GUI subsystem and an import table of exactly Sleep, SetFileAttributesA,
#     GetFileAttributesA, DeleteFileA, RemoveDirectoryA, GetTempPathA,
#     SetCurrentDirectoryA, GetModuleFileNameA, MoveFileExA and ExitProcess from
#     kernel32, nothing else.
# A failing check deletes FILE, so that the next build links and checks it again
# instead of taking the rejected file as up to date.

cmake_minimum_required(VERSION 3.20)

set(expected_imports DeleteFileA ExitProcess GetFileAttributesA GetModuleFileNameA GetTempPathA MoveFileExA
    RemoveDirectoryA SetCurrentDirectoryA SetFileAttributesA Sleep)

function(reject why)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "${FILE}: ${why} (file deleted)")
endfunction()

# The text from the first occurrence of marker on; rejects the file with why
# when there is none.
function(from_marker text marker why out)
  string(FIND "${text}" "${marker}" at)
  if(at EQUAL -1)
    reject("${why}")
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The text before the first occurrence of marker (all of it when there is none).
function(up_to_marker text marker out)
  string(FIND "${text}" "${marker}" at)
  if(NOT at EQUAL -1)
    string(SUBSTRING "${text}" 0 ${at} text)
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Byte offset of the first occurrence of the hex pattern in the hex text, or -1.
# string(FIND) works on hex digits, so a hit at an odd digit is skipped.
function(find_bytes hex pattern out)
  set(base 0)
  while(TRUE)
    string(FIND "${hex}" "${pattern}" pos)
    if(pos EQUAL -1)
      set(${out} -1 PARENT_SCOPE)
      return()
    endif()
    math(EXPR odd "(${base} + ${pos}) % 2")
    if(odd EQUAL 0)
      math(EXPR offset "(${base} + ${pos}) / 2")
      set(${out} ${offset} PARENT_SCOPE)
      return()
    endif()
    math(EXPR skip "${pos} + 1")
    string(SUBSTRING "${hex}" ${skip} -1 hex)
    math(EXPR base "${base} + ${skip}")
  endwhile()
endfunction()

# Hex digits of the bytes [offset, offset + count) of the file.
function(bytes_at hex offset count out)
  math(EXPR start "${offset} * 2")
  math(EXPR length "${count} * 2")
  string(SUBSTRING "${hex}" ${start} ${length} part)
  set(${out} "${part}" PARENT_SCOPE)
endfunction()

function(repeat_hex unit times out)
  set(result "")
  foreach(i RANGE 1 ${times})
    string(APPEND result "${unit}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${OBJDUMP} -p -h "${FILE}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  reject("objdump failed")
endif()

# Subsystem.
if(NOT dump MATCHES "\nSubsystem[ \t]+00000002[ \t]+\\(Windows GUI\\)")
  reject("not a GUI subsystem program")
endif()

# Import table: one DLL, kernel32, and exactly the ten functions by name.
# Delay-loaded and bound imports would be further imports, so they must be absent.
if(NOT dump MATCHES "\nEntry d 00000000 00000000 Delay Import Directory")
  reject("has a delay import directory")
endif()
if(NOT dump MATCHES "\nEntry b 00000000 00000000 Bound Import Directory")
  reject("has a bound import directory")
endif()
from_marker("${dump}" "The Import Tables" "no import table found" tables)
up_to_marker("${tables}" "\n\n\n" tables)
string(REGEX MATCHALL "DLL Name: [^\n]*" dlls "${tables}")
list(LENGTH dlls dll_count)
if(NOT dll_count EQUAL 1)
  reject("imports from ${dll_count} DLLs: ${dlls}")
endif()
string(TOLOWER "${dlls}" dll)
if(NOT dll STREQUAL "dll name: kernel32.dll")
  reject("imports from ${dlls}, expected kernel32.dll only")
endif()
# Every line after the member header names one import: "<vma> <hint> <name>".
# The list ends at the first blank line.
from_marker("${tables}" "Member-Name" "no imported functions listed" members)
up_to_marker("${members}" "\n\n" members)
string(REPLACE "\n" ";" member_lines "${members}")
list(REMOVE_AT member_lines 0)
set(imports "")
foreach(line IN LISTS member_lines)
  string(STRIP "${line}" line)
  if(NOT line MATCHES "^[0-9a-f]+[ \t]+[0-9]+[ \t]+([A-Za-z_][A-Za-z0-9_]*)$")
    reject("unexpected import entry: ${line}")
  endif()
  list(APPEND imports ${CMAKE_MATCH_1})
endforeach()
list(SORT imports)
if(NOT imports STREQUAL expected_imports)
  reject("imports ${imports}, expected exactly ${expected_imports}")
endif()

# Where the program reads its areas: the symbol's address in the link map,
# turned into a file offset through the section table.
file(READ "${MAP}" map)
if(NOT map MATCHES "\n[ \t]+0x([0-9a-fA-F]+)[ \t]+_?CleanupPatchAreas[ \t]*\n")
  reject("CleanupPatchAreas not found in ${MAP}")
endif()
set(areas_vma "0x${CMAKE_MATCH_1}")
set(areas_offset -1)
string(REGEX MATCHALL "\n +[0-9]+ [^ \n]+ +[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +2\\*\\*[0-9]+" sections "${dump}")
foreach(section IN LISTS sections)
  string(REGEX MATCH "^\n +[0-9]+ ([^ ]+) +([0-9a-f]+) +([0-9a-f]+) +[0-9a-f]+ +([0-9a-f]+)" parts "${section}")
  math(EXPR section_size "0x${CMAKE_MATCH_2}")
  math(EXPR section_vma "0x${CMAKE_MATCH_3}")
  math(EXPR section_offset "0x${CMAKE_MATCH_4}")
  math(EXPR vma "${areas_vma}")
  math(EXPR section_end "${section_vma} + ${section_size}")
  if(vma GREATER_EQUAL section_vma AND vma LESS section_end)
    math(EXPR areas_offset "${section_offset} + ${vma} - ${section_vma}")
    set(areas_section ${CMAKE_MATCH_1})
  endif()
endforeach()
if(areas_offset EQUAL -1)
  reject("CleanupPatchAreas at ${areas_vma} lies in no section stored in the file")
endif()

# The markers, as the uninstall run searches for them.
file(READ "${FILE}" hex HEX)
string(TOLOWER "${hex}" hex)
string(LENGTH "${hex}" hex_length)
math(EXPR file_size "${hex_length} / 2")
string(HEX "FILE" file_mark)
string(HEX "PATH" path_mark)
find_bytes("${hex}" "${file_mark}${file_mark}" file_area)
find_bytes("${hex}" "${path_mark}${path_mark}" folder_area)
if(NOT file_area EQUAL areas_offset)
  reject("first FILEFILE at ${file_area}, but the file area is at ${areas_offset}")
endif()
math(EXPR expected_folder_area "${file_area} + 516")
if(NOT folder_area EQUAL expected_folder_area)
  reject("first PATHPATH at ${folder_area}, expected ${expected_folder_area}")
endif()

# The areas' content as built: markers, the 4 zero bytes, markers, a zero byte.
repeat_hex("${file_mark}" 128 file_content)
repeat_hex("${path_mark}" 128 path_content)
set(expected "${file_content}00000000${path_content}00")
bytes_at("${hex}" ${file_area} 1029 actual)
if(NOT actual STREQUAL expected)
  reject("the areas at ${file_area} do not hold FILE x128, 4 zero bytes, PATH x128 and a zero byte")
endif()

string(REPLACE ";" " " import_names "${imports}")
math(EXPR file_area_hex "${file_area}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR folder_area_hex "${folder_area}" OUTPUT_FORMAT HEXADECIMAL)
message("cleanup check: ${file_size} bytes; file area at ${file_area} (${file_area_hex}), "
        "folder area at ${folder_area} (${folder_area_hex}), in ${areas_section}; "
        "GUI subsystem; imports kernel32.dll: ${import_names}")
