# Tests that run whole programs, in the build's game folder laid out by the gamedata target.

# The client starts headless, runs a few hundred frames and is closed through the frame hook;
# it must end with status 0 after logging its start-up and its shutdown.
add_test(NAME client_headless_smoke
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/client_smoke.sh $<TARGET_FILE:client>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/game)
set_tests_properties(client_headless_smoke PROPERTIES
  ENVIRONMENT "${GAME_TEST_ENV};GAME_EXIT_AFTER_FRAMES=300"
  TIMEOUT 120)

# The scripted test peer program answers a login over TCP and stops cleanly on SIGTERM.
add_test(NAME scripted_peer_program
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripted_peer_smoke.sh $<TARGET_FILE:scripted_peer>)
set_tests_properties(scripted_peer_program PROPERTIES ENVIRONMENT "${GAME_TEST_ENV}" TIMEOUT 60)
