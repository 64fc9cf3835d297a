# The control and MIDI channel.
tl_add_test(NAME tl_usbdriver_ajchannel_tests LABEL usbdrv_midi
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AjChannelTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DescriptorBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(TL_BUILD_TESTS)
  target_include_directories(tl_usbdriver_ajchannel_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
endif()

# The MIDI child with a binder driver loaded on it.
tl_add_test(NAME tl_usbdriver_midichild_tests LABEL usbdrv_midi
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MidiChildTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChildPnpTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(TL_BUILD_TESTS)
  target_include_directories(tl_usbdriver_midichild_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
endif()

# The system audio child with an adapter driver loaded on it.
tl_add_test(NAME tl_usbdriver_sysaudio_tests LABEL usbdrv_midi
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SysAudioChildTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(NOT TL_BUILD_TESTS)
  return()
endif()
target_include_directories(tl_usbdriver_sysaudio_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
