# The windows of the main program: application object, main frame, video window, and the
# program itself. Included from src/app/CMakeLists.txt.
add_library(reelhouse_app STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CDubbing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CEqualization.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMainFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CassetteEditorCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMainFrameDeck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CReelhouseApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CShowFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramIcon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramStart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TerminationSignals.cpp
)
# The program icon, an SVG picture drawn through Qt's SVG icon engine (libqt6svg6).
qt_add_resources(reelhouse_app "reelhouse_icons"
    PREFIX "/reelhouse"
    BASE ${CMAKE_CURRENT_LIST_DIR}/icons
    FILES ${CMAKE_CURRENT_LIST_DIR}/icons/reelhouse.svg)
target_include_directories(reelhouse_app PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(reelhouse_app PUBLIC
    reelhouse_phaseview reelhouse_racks reelhouse_visual reelhouse_search reelhouse_errorcheck
    reelhouse_session reelhouse_appdata reelhouse_platform_widgets Qt6::Widgets)

# Qt's libraries resolve thousands of symbols among themselves when they are loaded; the dynamic
# loader looks each one up in the program's libraries in the order the program names them.
# Named first, Qt's own are found before the loader has looked through GStreamer's.
function(reelhouse_link_qt_first target)
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed"
        "$<TARGET_LINKER_FILE:Qt6::Widgets>" "$<TARGET_LINKER_FILE:Qt6::Gui>"
        "$<TARGET_LINKER_FILE:Qt6::Core>" "LINKER:--pop-state")
endfunction()

add_executable(reelhouse ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(reelhouse PRIVATE reelhouse_app)
reelhouse_link_qt_first(reelhouse)
