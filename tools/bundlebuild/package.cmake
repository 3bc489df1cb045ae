# Writes the application package's copy of resource files into the tree's
# streaming assets: the files named in PACKAGE_FILES (folder/name pairs below
# the built bundles' parent), the start-up notice the package carries, their
# resource list and the package version naming the list's MD5.
#   cmake -DBUNDLES=<built bundles folder> -DOUT=<streaming assets>/res -DNOTICE=<file> -P package.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${OUT})
set(list "Entries:\n")
# The bundles the package ships a copy of: the update downloads only the rest.
foreach(name common ui)
  file(COPY ${BUNDLES}/${name} DESTINATION ${OUT}/bundles)
  file(MD5 ${BUNDLES}/${name} hash)
  file(SIZE ${BUNDLES}/${name} size)
  string(APPEND list "  - Name: ${name}\n    Hash: ${hash}\n    Size: ${size}\n    Folder: bundles\n")
endforeach()
# The notice the package carries is never copied (the start scene skips it): the server's decides.
file(COPY ${NOTICE} DESTINATION ${OUT})
get_filename_component(notice ${NOTICE} NAME)
file(MD5 ${NOTICE} hash)
file(SIZE ${NOTICE} size)
string(APPEND list "  - Name: ${notice}\n    Hash: ${hash}\n    Size: ${size}\n    Folder: \"\"\n")
file(WRITE ${OUT}/list.yaml "${list}")
file(MD5 ${OUT}/list.yaml listHash)
file(WRITE ${OUT}/version.yaml "Major: 1\nMinor: 0\nPatch: 0\nListHash: ${listHash}\n")
