# Fails when a built booth archive or binary holds a weak definition of a
# booth operation (a MacBoothController member) or a booth-wide flag (g...).
# A placeholder must be an ordinary definition, so that one left beside the
# real code is a duplicate-symbol error, in every link mode: the plain archive
# the moderator application and the tests link, and the whole archive the
# plug-in links. Members defined inside the class (inline) are weak by nature
# and are read from the header and left out.
#   cmake -DNM=<nm> -DHEADER=<MacBoothController.h> -DFILES=<a;b;...> -P NoWeakBooth.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT NM OR NOT HEADER OR NOT FILES)
  message(FATAL_ERROR "NM, HEADER and FILES are needed")
endif()

file(READ "${HEADER}" header)
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\([^;{}()]*\\)[ a-z]*\\{[^}\n]*\\}" inline_defs "${header}")
set(inline_names)
foreach(def IN LISTS inline_defs)
  string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" name "${def}")
  list(APPEND inline_names "${name}")
endforeach()

set(found)
foreach(file IN LISTS FILES)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not built: ${file}")
  endif()
  execute_process(COMMAND "${NM}" -C --defined-only "${file}" OUTPUT_VARIABLE out RESULT_VARIABLE rc
                  ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${file}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES " [WVwv] (.*)$")
      continue()
    endif()
    set(symbol "${CMAKE_MATCH_1}")
    if(symbol MATCHES "^MacBoothController::([A-Za-z_~][A-Za-z0-9_]*)(\\(|$)")
      set(member "${CMAKE_MATCH_1}")
      # Lambdas and local statics inside a member are not the member.
      if(symbol MATCHES "\\)( const)?::" OR member IN_LIST inline_names)
        continue()
      endif()
    elseif(NOT symbol MATCHES "^g[A-Z][A-Za-z0-9_]*$")
      continue()
    endif()
    list(APPEND found "${file}: ${symbol}")
  endforeach()
endforeach()

if(found)
  list(REMOVE_DUPLICATES found)
  string(REPLACE ";" "\n  " shown "${found}")
  message(FATAL_ERROR "weak booth definitions:\n  ${shown}")
endif()
list(LENGTH FILES n)
message(STATUS "no weak booth definitions in ${n} files")
