# One list of sources for the native build (CMakeLists.txt) and the web build
# (web/CMakeLists.txt); ENCORE_ROOT is the repository's folder.
#
# The engine's rooms under platform/, from the bottom, each with the rooms it
# may include: itself and rooms below it, never one above or beside it. The
# native build makes each room a library that sees only those rooms' headers,
# so that such an include does not compile; scripts/check-layers.sh states
# the same rule for every folder.
set(ENCORE_ROOMS base services save audio scene draw load)
set(ENCORE_ROOM_USES_base base)
set(ENCORE_ROOM_USES_services base services)
set(ENCORE_ROOM_USES_save base services save)
set(ENCORE_ROOM_USES_audio base audio)
set(ENCORE_ROOM_USES_scene base services save scene)
set(ENCORE_ROOM_USES_draw base services save scene draw)
set(ENCORE_ROOM_USES_load base services save audio scene draw load)
# The backends, each beside the rooms whose interfaces it implements: SDL and
# the save on SQLite for the desktop, the browser's for the page.
set(ENCORE_BACKENDS sdl sqlite web)
set(ENCORE_ROOM_USES_sdl base services save audio scene draw sdl)
set(ENCORE_ROOM_USES_sqlite base services save sqlite)
set(ENCORE_ROOM_USES_web base services save audio scene draw web)

foreach(room ${ENCORE_ROOMS} ${ENCORE_BACKENDS})
  file(GLOB ENCORE_ROOM_SOURCES_${room} CONFIGURE_DEPENDS ${ENCORE_ROOT}/platform/${room}/*.cpp)
endforeach()

# The game's controllers.
file(GLOB ENCORE_GAME_SOURCES CONFIGURE_DEPENDS
  ${ENCORE_ROOT}/common/*.cpp ${ENCORE_ROOT}/core/*.cpp ${ENCORE_ROOT}/economy/*.cpp
  ${ENCORE_ROOT}/shops/*.cpp ${ENCORE_ROOT}/venue/*.cpp)

# The parts of app/ that the page runs too: the factory of the controllers,
# the headless driver, and the save's export and import.
set(ENCORE_SHARED_APP_SOURCES
  ${ENCORE_ROOT}/app/GameComponents.cpp ${ENCORE_ROOT}/app/Headless.cpp
  ${ENCORE_ROOT}/app/SaveTransfer.cpp ${ENCORE_ROOT}/app/SaveImport.cpp)
