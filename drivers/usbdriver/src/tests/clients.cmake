# Client files, streaming slots, frame patterns and isochronous request blocks.
tl_add_test(NAME tl_usbdriver_clients_tests LABEL usbdrv_clients
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FramePatternTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IsocRBTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClientFilesTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConfigurationSetUpTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DescriptorBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(NOT TL_BUILD_TESTS)
  return()
endif()
target_include_directories(tl_usbdriver_clients_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
