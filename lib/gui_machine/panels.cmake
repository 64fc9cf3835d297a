# Panels, quick modal overlay, radio selectors, tab systems, graph parts and self-drawn rotary controls.
target_sources(tl_gui_machine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/DrawnRotarySliders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ForegroundWindowProbe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/GraphComponents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/MyTabbedComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/QuickModal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/RadioButtonSelector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/SeparatedTabs.cpp
)

if(NOT TL_BUILD_TESTS)
  return()
endif()
tl_add_test(NAME tl_gui_panels_tests LABEL gui LABELS gui_panels
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/GuiTestEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/panels/PanelsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/panels/SelectorAndTabsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/panels/GraphTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/panels/PopupWindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/panels/ComboBoxTest.cpp
  LIBS tl_gui_render_harness tl_test_util)
if(TL_BUILD_TESTS)
  target_include_directories(tl_gui_panels_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
endif()
