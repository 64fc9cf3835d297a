# Isochronous streaming on the stepped rig.
tl_add_test(NAME tl_usbdriver_iso_tests LABEL usbdrv_iso
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/IsocStreamingTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrameDiffCounterTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LevelInfoTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IsocRequestShapesTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(NOT TL_BUILD_TESTS)
  return()
endif()
target_include_directories(tl_usbdriver_iso_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
