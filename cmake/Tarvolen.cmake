# Our warnings: on and fatal for the project's own targets.
function(tarvolen_warnings target)
  get_target_property(kind ${target} TYPE)
  if(NOT kind STREQUAL "INTERFACE_LIBRARY")
    # GCC 12 reports false overlaps in inlined std::string code at -O2 and above.
    # Warnings of another compiler (the fuzz build's clang) are shown, not fatal.
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<NOT:$<BOOL:${TARVOLEN_FUZZ}>>:-Werror>
                           $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  endif()
endfunction()

# A library made of the .cpp files of one folder (not its subfolders unless RECURSE; a ui/
# subfolder below it, and the subfolders named after EXCLUDE, are never taken in, since they
# have libraries of their own).
# A folder without sources yet becomes an interface target, so dependants still link.
function(tarvolen_library name dir)
  cmake_parse_arguments(ARG "RECURSE;QT" "" "DEPS;EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(FILTER sources EXCLUDE REGEX "(^|/)ui/")
    foreach(skip ${ARG_EXCLUDE})
      list(FILTER sources EXCLUDE REGEX "^${skip}/")
    endforeach()
    list(TRANSFORM sources PREPEND ${dir}/)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  endif()
  list(FILTER sources INCLUDE REGEX ".*\\.cpp$|.*\\.h$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX ".*\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(ARG_QT)
      set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
    tarvolen_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per folder of tests/, made of its *_test.cpp files (with RECURSE also those
# of its subfolders but a ui/ below it, whose tests need widgets and have a program of their own).
function(tarvolen_tests name dir)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "(^|/)ui/")
    list(TRANSFORM sources PREPEND ${dir}/)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tarvolen_test_support GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  tarvolen_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 240)
endfunction()
