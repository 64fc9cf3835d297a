# The asynchronous data port and its transfer slots on the stepped rig.
tl_add_test(NAME tl_usbdriver_dataport_tests LABEL usbdrv_interrupt
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AsyncPortTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(TL_BUILD_TESTS)
  target_include_directories(tl_usbdriver_dataport_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
endif()

# Interrupt-endpoint request blocks and the second-generation unit format.
tl_add_test(NAME tl_usbdriver_interrupt_tests LABEL usbdrv_interrupt
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/InterruptAudioTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BulkAudioTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InterruptStreamingTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(NOT TL_BUILD_TESTS)
  return()
endif()
target_include_directories(tl_usbdriver_interrupt_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
