# The layer check itself: a small tree whose includes point down passes; each wrong-way include
# (a model file seeing a view, a model folder seeing one above it, the engine seeing the toolkit,
# a view folder seeing one above it) fails the check and is named in its message.
#   cmake -DRULES=<cmake/LayerRules.cmake> -DWORK=<scratch folder> -P LayersTest.cmake
function(write path text)
  file(WRITE ${WORK}/src/${path} "${text}\n")
endfunction()
function(check expect_ok what)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK}/src -P ${RULES}
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: the check failed on a sound tree:\n${err}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "${what}: the check passed a wrong-way include")
  elseif(NOT expect_ok AND NOT err MATCHES "${ARGN}")
    message(FATAL_ERROR "${what}: the message does not name the include:\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
write(engine/Time.h "#include <vector>")
write(uikit/GRoot.h "#include \"engine/Time.h\"")
write(game/core/Seam.h "#include \"engine/Time.h\"")
write(game/infra/Dbg.h "#include \"game/core/Seam.h\"")
write(game/board/Tile.h "#include \"engine/Time.h\"\n#include \"game/infra/Dbg.h\"\n#include \"Local.h\"")
write(game/platform/CrossAndroid.h "#include \"host/SdkActivity.h\"\n#include \"game/infra/Dbg.h\"")
write(game/net/UserInfo.h "#include \"game/platform/CrossAndroid.h\"\n#include \"wire/Wire.h\"")
write(game/playerdata/PlayerDataManager.h "#include \"game/net/UserInfo.h\"\n#include \"game/board/Tile.h\"")
write(game/level/GameManager.h "#include \"game/board/Tile.h\"\n#include \"game/playerdata/PlayerDataManager.h\"")
write(game/ui/UIManager.h "#include \"uikit/GRoot.h\"\n#include \"game/level/GameManager.h\"")
write(game/stage/GameViewManager.h "#include \"game/ui/UIManager.h\"")
write(game/screens/menu/TipUI.h "#include \"game/stage/GameViewManager.h\"\n#include \"game/ui/bindings/Menu/MenuBinder.h\"")
write(app/main.cpp "#include \"game/screens/menu/TipUI.h\"")
check(TRUE "includes that point down")

foreach(case
    "game/level/MapManager.cpp|game/stage/GameViewManager.h|game/level may not see game/stage"
    "game/board/Board.cpp|game/level/GameManager.h|game/board may not see game/level"
    "game/playerdata/PlayerPropInfo.cpp|game/level/GameManager.h|game/playerdata may not see game/level"
    "game/net/UserInfo.cpp|game/playerdata/PlayerDataManager.h|game/net may not see game/playerdata"
    "game/platform/AdController.cpp|game/net/UserInfo.h|game/platform may not see game/net"
    "game/infra/Clock.cpp|game/playerdata/PlayerDataManager.h|game/infra may not see game/playerdata"
    "game/core/Start.cpp|game/infra/Dbg.h|game/core may not see game/infra"
    "game/net/HttpTask.cpp|host/SdkActivity.h|game/net may not see host"
    "game/playerdata/Views.cpp|game/screens/menu/TipUI.h|game/playerdata may not see game/screens"
    "game/net/Net.cpp|uikit/GRoot.h|game/net may not see uikit"
    "engine/World.cpp|uikit/GRoot.h|engine may not see uikit"
    "game/stage/Stage.cpp|game/screens/menu/TipUI.h|game/stage may not see game/screens"
    "game/ui/Helper.cpp|game/stage/GameViewManager.h|game/ui may not see game/stage")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 inc)
  list(GET parts 2 says)
  write(${file} "#include \"${inc}\"")
  check(FALSE "${file} -> ${inc}" "${says}")
  file(REMOVE ${WORK}/src/${file})
endforeach()

# A folder the table does not know is reported, not skipped.
write(game/newfolder/Thing.cpp "#include \"game/board/Tile.h\"")
check(FALSE "an unknown folder" "game/newfolder has no place")
