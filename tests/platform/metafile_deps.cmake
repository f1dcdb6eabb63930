# The metafile and version tests read the built language module and print through the
# recording test driver with the test interface DLL.
if(TARGET platform_metafile)
  add_dependencies(platform_metafile VARKO5L DRAWGDI TPRNUI)
endif()
if(TARGET platform_version)
  add_dependencies(platform_version VARKO5L DRAWGDI)
endif()
