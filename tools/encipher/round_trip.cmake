# Enciphers a small folder with a settings file, deciphers it again and
# compares; checks that a wrong key is refused. Run by CTest.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/in/boot/main.lua "print('boot')\n")
file(WRITE ${WORK}/in/ui/a/b.lua "return { 1, 2, 3 }\n")
file(WRITE ${WORK}/in/ui/notes.txt "not a script\n")
file(WRITE ${WORK}/settings.json "{\"key\":\"2b7e151628aed2a6abf7158809cf4f3c\",\"iv\":\"000102030405060708090a0b0c0d0e0f\",\"mode\":0}")

function(run)
  execute_process(COMMAND ${TOOL} --quiet ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kestrel-encipher ${ARGN} failed: ${rc}")
  endif()
endfunction()

run(--settings ${WORK}/settings.json ${WORK}/in ${WORK}/enc)
if(EXISTS ${WORK}/enc/ui/notes.txt)
  message(FATAL_ERROR "a file without the suffix was enciphered")
endif()
file(READ ${WORK}/enc/boot/main.lua enc HEX)
if(enc MATCHES "7072696e74")  # "print"
  message(FATAL_ERROR "output is not enciphered")
endif()
run(--decipher --key 2b7e151628aed2a6abf7158809cf4f3c --iv 000102030405060708090a0b0c0d0e0f ${WORK}/enc ${WORK}/dec)
foreach(f boot/main.lua ui/a/b.lua)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/in/${f} ${WORK}/dec/${f} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${f} did not survive the round trip")
  endif()
endforeach()

execute_process(COMMAND ${TOOL} --quiet --decipher ${WORK}/enc/boot/main.lua ${WORK}/wrong.lua
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR EXISTS ${WORK}/wrong.lua)
  message(FATAL_ERROR "deciphering under the default key should fail: ${rc}")
endif()
