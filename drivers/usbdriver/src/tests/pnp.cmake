# Driver entry, routing and lock, kernel device Plug and Play and power, the thread bank and work
# thread, and the control-stream blocks; all on the in-process rig.
tl_add_test(NAME tl_usbdriver_pnp_tests LABEL usbdrv_pnp
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlStreamTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DriverEntryTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KernelDeviceTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThreadTests.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(NOT TL_BUILD_TESTS)
  return()
endif()
target_include_directories(tl_usbdriver_pnp_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
