# The dispatch record's commands, format and channel-map changes, the device options and the
# device-controls record; on the rig against the simulated instruments, the controls also against a
# recorded unit.
tl_add_test(NAME tl_usbdriver_dispatch_tests LABEL usbdrv_dispatch
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DescriptorBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MixerIfDeviceModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DispatchTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceControlsTests.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(NOT TL_BUILD_TESTS)
  return()
endif()
target_include_directories(tl_usbdriver_dispatch_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
