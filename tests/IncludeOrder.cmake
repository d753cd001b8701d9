# Checks that every source file under src/ includes only from its own folder or
# from folders below it, and that the engine (the folders below the dialogs) stays
# without widgets: none of its files includes a header of Qt Widgets (those in
# WIDGET_HEADERS, the Widgets include folder) and its library links no Qt Widgets
# (ENGINE_LINKS: every target praxel_wordproc links, comma-separated). Run by CTest:
# cmake -DSOURCE_DIR=<checkout> -DWIDGET_HEADERS=<dir> -DENGINE_LINKS=<list> -P IncludeOrder.cmake
#
# Folders from the bottom up; a folder may include from those with a smaller
# rank, folders of equal rank not from each other. Inside the engine: the XML
# layer, the package, the model, then the merge, the layout (the bridge to the
# office) and the 2003 XML writer side by side, the automation objects, the
# dialogs and the view. Files directly in wordproc/ (the engine's error type) sit below the
# engine's folders.
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)

set(ranks
  foundation 0
  office 1
  wordproc 2
  wordproc/xml 3
  wordproc/package 4
  wordproc/model 5
  wordproc/merge 6
  wordproc/layout 6
  wordproc/xml2003 6
  wordproc/automation 7
  wordproc/dialogs 8
  wordproc/view 9
  word 10
  store 11
  generation 12
  ui/services 13
  ui 14)

function(rank_of folder out)
  set(${out} "" PARENT_SCOPE)
  list(LENGTH ranks count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    list(GET ranks ${i} name)
    if(name STREQUAL folder)
      math(EXPR next "${i} + 1")
      list(GET ranks ${next} rank)
      set(${out} ${rank} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The ranked folder a path below src/ belongs to: the longest ranked prefix.
function(folder_of path out)
  set(found "")
  list(LENGTH ranks count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    list(GET ranks ${i} name)
    string(LENGTH "${name}" length)
    string(LENGTH "${found}" found_length)
    if(path MATCHES "^${name}/" AND length GREATER found_length)
      set(found ${name})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Whether a system include names a header of Qt Widgets, by its folder or by its file.
function(is_widget_header included out)
  set(${out} FALSE PARENT_SCOPE)
  if(included MATCHES "^Qt(Pdf)?Widgets/")
    set(${out} TRUE PARENT_SCOPE)
  elseif(WIDGET_HEADERS AND EXISTS "${WIDGET_HEADERS}/${included}")
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# The engine and what it stands on: every folder ranked below the dialogs.
rank_of(wordproc/dialogs first_widget_rank)

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
  folder_of(${source} from)
  if(NOT from)
    string(APPEND faults "\n  ${source}: in no ranked folder")
    continue()
  endif()
  rank_of(${from} from_rank)
  file(STRINGS ${SOURCE_DIR}/src/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
    folder_of(${included} to)
    if(NOT to OR to STREQUAL from)
      continue()  # the folder's own files, or not a file of src/
    endif()
    rank_of(${to} to_rank)
    if(NOT to_rank LESS from_rank)
      string(APPEND faults "\n  ${source} includes ${included} (${from} may not use ${to})")
    endif()
  endforeach()
  if(NOT from_rank LESS first_widget_rank)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${source} system_includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS system_includes)
    string(REGEX REPLACE "^[^<]*<([^>]+)>.*$" "\\1" included "${line}")
    is_widget_header(${included} widget)
    if(widget)
      string(APPEND faults "\n  ${source} includes the widget header <${included}> (${from} is below the view)")
    endif()
  endforeach()
endforeach()

string(REPLACE "," ";" engine_links "${ENGINE_LINKS}")
foreach(widgets IN ITEMS Qt6::Widgets Qt::Widgets)
  if(widgets IN_LIST engine_links)
    string(APPEND faults "\n  praxel_wordproc links ${widgets} (the engine stays without widgets)")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes and links against the order of the folders:${faults}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files include only downward")
