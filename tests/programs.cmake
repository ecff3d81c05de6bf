# Tests that run whole programs, in the build's game folder laid out by the gamedata target.

# The client starts headless, reaches its login screen and is stopped by SIGTERM; it must end with
# status 0 after logging its start-up, the modes and its shutdown.
add_test(NAME client_headless_smoke
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/client_smoke.sh $<TARGET_FILE:client>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/game)
set_tests_properties(client_headless_smoke PROPERTIES
  ENVIRONMENT "${GAME_TEST_ENV}"
  TIMEOUT 200)

# A crash in a fresh game folder (no savedata/) still leaves its report: the folders are made when
# the crash writer is installed.
add_test(NAME client_crash_report_in_fresh_folder
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/client_crash.sh $<TARGET_FILE:client> ${CMAKE_BINARY_DIR}/game
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(client_crash_report_in_fresh_folder PROPERTIES ENVIRONMENT "${GAME_TEST_ENV}" TIMEOUT 150)

# The window destroyed from outside (another X client) ends the client through its normal shutdown.
add_test(NAME client_window_destroyed_from_outside
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/client_window_destroyed.sh $<TARGET_FILE:client> ${CMAKE_BINARY_DIR}/game
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(client_window_destroyed_from_outside PROPERTIES ENVIRONMENT "${GAME_TEST_ENV}" TIMEOUT 150)

# The layout step keeps what the user changed in the game folder.
add_test(NAME layout_game_folder
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/layout_game_folder.sh ${CMAKE_COMMAND} ${CMAKE_SOURCE_DIR}/cmake/LayoutGameFolder.cmake)

# The build's steps that draw into the game folder leave the files laid out from data/ as they are.
add_test(NAME game_folder_holds_data
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/game_folder_holds_data.sh ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/game)

# The scripted test peer program answers a login over TCP and stops cleanly on SIGTERM.
add_test(NAME scripted_peer_program
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripted_peer_smoke.sh $<TARGET_FILE:scripted_peer>)
set_tests_properties(scripted_peer_program PROPERTIES ENVIRONMENT "${GAME_TEST_ENV}" TIMEOUT 60)

# The model-information step of the game folder fails on a broken sample instead of only saying so.
add_test(NAME model_info_fails_on_error
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/model_info_fails_on_error.sh $<TARGET_FILE:make_model_info> ${CMAKE_BINARY_DIR}/game)
set_tests_properties(model_info_fails_on_error PROPERTIES ENVIRONMENT "${GAME_TEST_ENV}" TIMEOUT 120)

# The server program starts on a copy of the game folder, echoes a keep-alive and, on SIGTERM, ends
# with status 0 after its shutdown save.
if(TARGET server)
  add_test(NAME server_sigterm
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/server_sigterm.sh $<TARGET_FILE:server> ${CMAKE_BINARY_DIR}/game)
  set_tests_properties(server_sigterm PROPERTIES ENVIRONMENT "${GAME_TEST_ENV}" TIMEOUT 120)
  add_test(NAME server_port_taken
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/server_port_taken.sh $<TARGET_FILE:server> ${CMAKE_BINARY_DIR}/game)
  set_tests_properties(server_port_taken PROPERTIES ENVIRONMENT "${GAME_TEST_ENV}" TIMEOUT 120)
endif()

# The check of the sources' texts finds a tone letter written precomposed and writes it as the
# game's code page keeps it.
add_test(NAME code_page_texts
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/code_page_texts.sh ${CMAKE_SOURCE_DIR}/tools/check_code_page_texts.py)

# The list of the pictures, sounds and effect files a client asked for and its folder lacks, read
# from the client's logs.
add_test(NAME list_missing_files
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/list_missing_files.sh ${CMAKE_SOURCE_DIR}/tools/list_missing_files.py)

# The frame benchmarks' scripts, each run briefly on this build's programs: they still reach what
# they measure (the game view by a new account on the server and on the scripted test peer, the
# login box), so a change of the login's screens does not break them unseen. Each starts its own
# virtual display, servers and free ports: they run beside the others, and first, as they mostly
# wait out the login's presses. (The scripted test peer is a tool: tools/ is added after tests/.)
if(TARGET client AND TARGET server)
  foreach(_script play_rate record login_screen_load)
    add_test(NAME frames_script_${_script}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/frames_scripts.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${_script})
    set_tests_properties(frames_script_${_script} PROPERTIES ENVIRONMENT "${GAME_TEST_ENV}" TIMEOUT 1200 COST 950)
  endforeach()
endif()
