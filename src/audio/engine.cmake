# The engine: the loaded cassette with its loading and saving, and the transport. One target,
# because loading builds the playback graph and sets BEGINNING and END through the transport,
# and the transport loads the next audio file. Included from src/audio/CMakeLists.txt.
add_library(reelhouse_engine STATIC
    ${PROJECT_SOURCE_DIR}/src/cassette/CassetteLoading.h
    ${PROJECT_SOURCE_DIR}/src/cassette/CassetteLoading.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Transport.h
    ${CMAKE_CURRENT_LIST_DIR}/Transport.cpp
)
target_link_libraries(reelhouse_engine PUBLIC
    reelhouse_audio reelhouse_cassette reelhouse_appdata reelhouse_platform Qt6::Core)
