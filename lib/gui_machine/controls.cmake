# Buttons, knobs, sliders, the LED, level meters and value texts.
target_sources(tl_gui_machine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/BaseKnob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/HouseButtons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/IconFontButtons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/KnobDrawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/MixerControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Sliders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ValueTexts.cpp
)

set(_controls_tests
  tests/controls/ButtonsTest.cpp
  tests/controls/KnobDrawingTest.cpp
  tests/controls/KnobTest.cpp
  tests/controls/SlidersTest.cpp
  tests/controls/ValueTextsTest.cpp
)

# The level meters subscribe to the processor's sample publisher.
target_sources(tl_gui_machine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/PlainLevelMeter.cpp)
target_link_libraries(tl_gui_machine PUBLIC tl_plugin_base)
target_compile_definitions(tl_gui_machine PUBLIC TL_GUI_LEVEL_METERS=1)
list(APPEND _controls_tests tests/controls/LevelMeterTest.cpp)

list(TRANSFORM _controls_tests PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
tl_add_test(NAME tl_gui_controls_tests LABEL gui LABELS gui_controls
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/GuiTestEnvironment.cpp ${_controls_tests}
  LIBS tl_gui_render_harness)
