# A folder below src/ or tests/ as a target name: "ui/services" gives "ui_services".
function(praxel_target_stem name out)
  string(REPLACE "/" "_" stem ${name})
  set(${out} ${stem} PARENT_SCOPE)
endfunction()

# praxel_module(NAME LIBS...): a static library from every .cpp under src/NAME/
# (subfolders included, except those with a CMakeLists.txt of their own: they
# make their own library), named praxel_NAME with any '/' as '_', with src/ on
# the include path.
function(praxel_module name)
  praxel_target_stem(${name} stem)
  set(name ${stem})
  set(folder ${CMAKE_SOURCE_DIR}/src/${ARGV0})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${folder}/*/CMakeLists.txt)
  foreach(list IN LISTS own_lists)
    get_filename_component(subfolder ${list} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${subfolder}/")
  endforeach()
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
    if(stem MATCHES "_office_test$")
      set(label office)
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()
