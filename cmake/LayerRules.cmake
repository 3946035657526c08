# The layers and who may include whom, checked over every .h and .cpp under ROOT:
#   cmake -DROOT=<src folder> -P cmake/LayerRules.cmake
# A unit is a folder of src/ (engine, uikit, host, wire, app) or a folder of src/game. A file
# may include its own unit's headers and those of the units listed for it; system and library
# headers (<...>) are not looked at. Exits with an error listing every wrong-way include.

# The model's folders from the bottom up; each sees the folders before it and never one after:
# the base (core, infra), the tables, the texts, the board's rules, the host's facades, the
# server client and account record, the player's data, and the level being played.
set(_model core infra config localisation board platform net playerdata level)
set(_model_units)
foreach(m ${_model})
  list(APPEND _model_units game/${m})
endforeach()

set(ALLOWED_engine "")
set(ALLOWED_wire "")
set(ALLOWED_uikit engine)
set(ALLOWED_host engine)
# The model: never the toolkit or a view. Only the platform facades talk to the host.
set(_below "")
foreach(m ${_model})
  set(ALLOWED_game/${m} engine wire ${_below})
  list(APPEND _below game/${m})
endforeach()
list(APPEND ALLOWED_game/platform host)
# The views, from the bottom up: each sees the model, the toolkit and the view folders below it.
set(ALLOWED_game/effects engine uikit wire ${_model_units})
set(ALLOWED_game/paths engine uikit wire ${_model_units})
set(ALLOWED_game/ui ${ALLOWED_game/effects} game/effects game/paths)
set(ALLOWED_game/stage ${ALLOWED_game/ui} game/ui)
set(ALLOWED_game/screens ${ALLOWED_game/stage} game/stage)
# The development entry, and main(), wire everything.
set(ALLOWED_game/entry engine uikit host wire ${_model_units} game/effects game/paths game/ui game/stage game/screens)
set(ALLOWED_app ${ALLOWED_game/entry} game/entry)

# The unit of a path relative to src/ ("game/board/Tile.h" -> "game/board").
function(unit_of path out)
  string(REGEX MATCH "^game/[^/]+" u "${path}")
  if(NOT u)
    string(REGEX MATCH "^[^/]+" u "${path}")
  endif()
  set(${out} "${u}" PARENT_SCOPE)
endfunction()

if(NOT ROOT)
  message(FATAL_ERROR "LayerRules: pass -DROOT=<the src folder>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
set(errors "")
foreach(f ${files})
  unit_of("${f}" from)
  if(NOT DEFINED ALLOWED_${from})
    string(APPEND errors "\n  ${f}: the folder ${from} has no place in the layers (cmake/LayerRules.cmake)")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(l ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${l}")
    if(NOT inc MATCHES "/")
      continue()  # a file beside it
    endif()
    unit_of("${inc}" to)
    if(to STREQUAL from)
      continue()
    endif()
    if(NOT DEFINED ALLOWED_${to})
      continue()  # not one of our units (a library's header written with quotes)
    endif()
    list(FIND ALLOWED_${from} "${to}" ok)
    if(ok EQUAL -1)
      string(APPEND errors "\n  ${f}: includes \"${inc}\" (${from} may not see ${to})")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Includes that point the wrong way:${errors}")
endif()
