# The battle schema files in the order the generator reads them: records
# first, since each file's header includes the headers of the files before it.
set(KESTREL_BATTLE_SCHEMAS
    ${CMAKE_CURRENT_LIST_DIR}/data.schema
    ${CMAKE_CURRENT_LIST_DIR}/messages_link.schema
    ${CMAKE_CURRENT_LIST_DIR}/messages_reports.schema
    ${CMAKE_CURRENT_LIST_DIR}/messages_requests.schema
    ${CMAKE_CURRENT_LIST_DIR}/messages_notices.schema
    ${CMAKE_CURRENT_LIST_DIR}/messages_events.schema
    ${CMAKE_CURRENT_LIST_DIR}/messages_world.schema
    ${CMAKE_CURRENT_LIST_DIR}/messages_tuning.schema
    ${CMAKE_CURRENT_LIST_DIR}/messages_probe.schema
    ${CMAKE_CURRENT_LIST_DIR}/messages_devices.schema)
