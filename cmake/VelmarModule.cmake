# velmar_library(<name> [SHARED] DEPS <targets...> [EXCLUDE <subfolders...>])
# A library built from every .cpp below the calling folder's CMakeLists.txt. Sources are
# globbed so that adding a file does not mean editing the build. EXCLUDE leaves out the
# subfolders (relative to the calling folder) that build something of their own.
function(velmar_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;PRIVATE_DEPS;DIRS;EXCLUDE" ${ARGN})
  set(dirs ${ARG_DIRS})
  if(NOT dirs)
    set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(dir IN LISTS dirs)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    set(prefix "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}/")
    string(LENGTH "${prefix}" prefixLength)
    set(kept)
    foreach(source IN LISTS sources)
      string(SUBSTRING "${source}" 0 ${prefixLength} head)
      if(NOT head STREQUAL prefix)
        list(APPEND kept ${source})
      endif()
    endforeach()
    set(sources ${kept})
  endforeach()
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# velmar_test(<name> LABEL <folder> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>]
#             [RESOURCE_LOCK <name>])
# One GoogleTest executable; each of its tests becomes a CTest test carrying the label of
# its folder so that `ctest -L <folder>` runs one folder. Tests holding the same RESOURCE_LOCK
# never run at the same time (machine-wide names such as the main program's port).
function(velmar_test name)
  cmake_parse_arguments(ARG "RUN_SERIAL" "LABEL;TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gmock)
  # The time-out only stops a hung test. A test of half a minute takes four times as long when
  # the whole suite runs on a busy machine, so the default leaves room for that.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # The environment goes through env(1) as the test launcher: a list in gtest_discover_tests'
  # PROPERTIES is flattened on its way into the discovery script and would keep only the first
  # variable, and the launcher also serves the discovery run itself.
  # Every test program runs in namespaces of its own (support/TestInit.cpp), so that the
  # programs it starts and ends by name are its own.
  set(launcher ${CMAKE_BINARY_DIR}/bin/velmar_test_init)
  if(ARG_ENV)
    list(APPEND launcher env ${ARG_ENV})
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  add_dependencies(${name} velmar_test_init)
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  # Recordings measured against the wall clock lose frames and sound when the machine is
  # overloaded by the tests beside them: they run alone.
  if(ARG_RUN_SERIAL)
    list(APPEND lock RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${lock})
  # The tests that also run in the sanitizer build carry a second label, and one target builds
  # them all there (VELMAR_SANITIZER_TESTS in tests/CMakeLists.txt). The label is added by a
  # file CTest reads after the discovered tests: a list given in PROPERTIES above would be
  # flattened on its way.
  if(name IN_LIST VELMAR_SANITIZER_TESTS)
    add_dependencies(sanitizer_tests ${name})
    set(labelFile ${CMAKE_CURRENT_BINARY_DIR}/${name}_sanitizers.cmake)
    file(WRITE ${labelFile}
      "foreach(test IN LISTS ${name}_TESTS)\n"
      "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABEL};sanitizers\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labelFile})
  endif()
endfunction()
