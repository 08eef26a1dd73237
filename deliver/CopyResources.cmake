# cmake -DSRC=... -DWALL_BUNDLE=... -DMOD_APP=... -P CopyResources.cmake
set(wall_res "${WALL_BUNDLE}/Contents/Resources")
set(app_res "${MOD_APP}/Contents/Resources")
file(MAKE_DIRECTORY "${wall_res}/video-wall" "${app_res}/video-wall")

foreach(res "${wall_res}" "${app_res}")
  foreach(dir server web brand)
    if(EXISTS "${SRC}/wall/${dir}")
      file(COPY "${SRC}/wall/${dir}" DESTINATION "${res}/video-wall"
           PATTERN "node_modules" EXCLUDE)
    endif()
  endforeach()
  if(EXISTS "${SRC}/wall/VERSION")
    file(COPY "${SRC}/wall/VERSION" DESTINATION "${res}/video-wall")
  endif()
  # Brand marks and the font configuration live beside the wall files.
  file(GLOB marks "${SRC}/resources/*.png" "${SRC}/resources/fonts.conf")
  if(marks)
    file(COPY ${marks} DESTINATION "${res}")
  endif()
endforeach()

# A whole copy of the moderator application inside the plug-in bundle.
if(EXISTS "${MOD_APP}/Contents")
  file(COPY "${MOD_APP}" DESTINATION "${wall_res}" USE_SOURCE_PERMISSIONS)
endif()
