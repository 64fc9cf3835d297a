# The JUCE modules, compiled once into the static library tl_juce that every JUCE-using target links.
find_package(JUCE CONFIG REQUIRED)

set(TL_JUCE_MODULES
  juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
  juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
  juce_cryptography juce_opengl)

add_library(tl_juce STATIC)
set(TL_JUCE_DEFINITIONS
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=0
  JUCE_ALSA=1
  JUCE_JACK=1
  JUCE_PLUGINHOST_VST=0
  JUCE_PLUGINHOST_VST3=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_USE_XRANDR=1
  JUCE_USE_XINERAMA=1
  JUCE_USE_XCURSOR=1)
foreach(module IN LISTS TL_JUCE_MODULES)
  target_link_libraries(tl_juce PRIVATE juce::${module})
  get_target_property(dirs juce::${module} INTERFACE_INCLUDE_DIRECTORIES)
  if(dirs)
    target_include_directories(tl_juce SYSTEM PUBLIC ${dirs})
  endif()
  get_target_property(defs juce::${module} INTERFACE_COMPILE_DEFINITIONS)
  if(defs)
    target_compile_definitions(tl_juce PUBLIC ${defs})
  endif()
  get_target_property(libs juce::${module} INTERFACE_LINK_LIBRARIES)
  if(libs)
    foreach(lib IN LISTS libs)
      if(NOT lib MATCHES "^(juce::)?juce_(core|events|data_structures|graphics|gui_basics|gui_extra|audio_basics|audio_devices|audio_formats|audio_processors|audio_utils|cryptography|opengl)$")
        target_link_libraries(tl_juce PUBLIC ${lib})
      endif()
    endforeach()
  endif()
endforeach()
target_compile_definitions(tl_juce PUBLIC ${TL_JUCE_DEFINITIONS} $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1>)
# The JACK client is named after the program (its application name, else its executable), so that two
# standalone editors on one server can be told apart. Only the JACK device code reads it.
target_compile_definitions(tl_juce PRIVATE
  "JUCE_JACK_CLIENT_NAME=(juce::JUCEApplicationBase::getInstance() != nullptr ? juce::JUCEApplicationBase::getInstance()->getApplicationName() : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileNameWithoutExtension()).toRawUTF8()")
# Debian's JUCE decodes images with the system libpng and libjpeg, and its audio formats use the
# system FLAC and Ogg Vorbis libraries.
pkg_check_modules(TL_JUCE_AUDIO_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
target_link_libraries(tl_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS PkgConfig::TL_JUCE_AUDIO_CODECS
  Threads::Threads ${CMAKE_DL_LIBS})
set_target_properties(tl_juce PROPERTIES CXX_VISIBILITY_PRESET default)
