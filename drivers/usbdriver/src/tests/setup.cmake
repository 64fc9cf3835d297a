# The device object's persisted settings, stream records, channel routing, control requests,
# descriptor and identity reads and codec register cache.
tl_add_test(NAME tl_usbdriver_setup_tests LABEL usbdrv_setup
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DescriptorBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChannelRoutingTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConfigurationChoiceTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConverterChoiceTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceRequestTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceSettingsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FieldRecorderTests.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(NOT TL_BUILD_TESTS)
  return()
endif()
target_include_directories(tl_usbdriver_setup_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
