# A folder below src/ or tests/ as a target name: "ui/services" gives "ui_services".
function(praxel_target_stem name out)
  string(REPLACE "/" "_" stem ${name})
  set(${out} ${stem} PARENT_SCOPE)
endfunction()

# praxel_module(NAME LIBS... [EXCEPT FOLDER...]): a static library from every .cpp under
# src/NAME/ (subfolders included, except those with a CMakeLists.txt of their own: they
# make their own library, and the FOLDERs after EXCEPT, which another library of the
# same CMakeLists.txt takes), named praxel_NAME with any '/' as '_', with src/ on the
# include path.
function(praxel_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCEPT")
  praxel_target_stem(${name} stem)
  set(folder ${CMAKE_SOURCE_DIR}/src/${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${folder}/*/CMakeLists.txt)
  set(left_out ${arg_EXCEPT})
  foreach(list IN LISTS own_lists)
    get_filename_component(subfolder ${list} DIRECTORY)
    file(RELATIVE_PATH subfolder ${folder} ${subfolder})
    list(APPEND left_out ${subfolder})
  endforeach()
  foreach(subfolder IN LISTS left_out)
    list(FILTER sources EXCLUDE REGEX "^${folder}/${subfolder}/")
  endforeach()
  praxel_library(${stem} "${sources}" ${arg_UNPARSED_ARGUMENTS})
endfunction()

# praxel_folders_library(NAME FOLDER... LIBS LIB...): a static library praxel_NAME from
# every .cpp under the FOLDERs of src/ (subfolders included), with src/ on the include path.
function(praxel_folders_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBS")
  set(sources "")
  foreach(folder IN LISTS arg_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.c)
    list(APPEND sources ${found})
  endforeach()
  praxel_library(${name} "${sources}" ${arg_LIBS})
endfunction()

# praxel_library(NAME SOURCES LIBS...): praxel_NAME from the list SOURCES; headers only
# while the list is empty.
function(praxel_library name sources)
  if(NOT sources)
    # A module whose first unit is not written yet: headers only.
    add_library(praxel_${name} INTERFACE)
    target_include_directories(praxel_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(praxel_${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(praxel_${name} STATIC ${sources})
  target_include_directories(praxel_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(praxel_${name} PUBLIC ${ARGN})
  set_target_properties(praxel_${name} PROPERTIES AUTOMOC ON)
endfunction()

# praxel_linked_targets(TARGET OUT): every target TARGET links, directly or through
# others, by name (the link's generator expressions unwrapped).
function(praxel_linked_targets target out)
  set(found "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link} AND NOT link IN_LIST found)
        list(APPEND found ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# praxel_tests(NAME LIBS...): one GoogleTest program per tests/NAME/*_test.cpp,
# linked with praxel_NAME and LIBS. Programs whose file ends in _office_test.cpp
# need LibreOffice and carry the CTest label "office"; the others carry NAME.
function(praxel_tests folder)
  praxel_target_stem(${folder} name)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/support/*.cpp)
  foreach(source IN LISTS test_sources)
    get_filename_component(stem ${source} NAME_WE)
    set(target ${name}_${stem})
    add_executable(${target} ${source} ${support_sources})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/${folder})
    target_link_libraries(${target} PRIVATE praxel_${name} ${ARGN} praxel_test_main GTest::gmock)
    target_compile_definitions(${target} PRIVATE
      PRAXEL_FIXTURES="${CMAKE_SOURCE_DIR}/tests/${folder}/fixtures"
      PRAXEL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    # One label each: discovered tests lose every list value after the first.
    set(label ${name})
    # An office test runs LibreOffice beside itself: two processors' worth, so that a run
    # with -j N starts no more offices than the machine lays out within their time limit.
    set(processors 1)
    if(stem MATCHES "_office_test$")
      set(label office)
      set(processors 2)
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label} PROCESSORS ${processors} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()
