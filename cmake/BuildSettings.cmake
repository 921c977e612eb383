# Settings of the build: compiled into BuildSettings.h, there is no configuration file.
set(NORVEL_API_HOST_1 "203.0.113.10" CACHE STRING "First candidate API host (IPv4 address)")
set(NORVEL_API_HOST_2 "api1.norvel.example" CACHE STRING "Second candidate API host")
set(NORVEL_API_HOST_3 "api2.norvel.example" CACHE STRING "Third candidate API host")
set(NORVEL_API_HOST_4 "api3.norvel.example" CACHE STRING "Fourth candidate API host")
set(NORVEL_API_PORT "18199" CACHE STRING "TCP port of the API on every candidate host")
set(NORVEL_BASE_URL_START "http://203.0.113.10:18199/ssr" CACHE STRING
    "Base address used until the start-up probe finds a reachable host")
set(NORVEL_CLIENT_VERSION "1.1.2" CACHE STRING "Client version sent to the service and compared by the version check")
set(NORVEL_GROUP_LINK "https://t.me/norvel_group" CACHE STRING "Telegram group link of the home menu")
set(NORVEL_SHARE_URL "https://norvel.example" CACHE STRING "Share address encoded in the invitation QR code (42 bytes at most)")
set(NORVEL_INVITE_BACKGROUND_URL "https://norvel.example/img/invite-bg.png" CACHE STRING
    "Background image of the invitation page")
set(NORVEL_INVITE_ICON_URL "https://norvel.example/img/icon.png" CACHE STRING
    "Product icon image on the invitation QR card")
set(NORVEL_RECOVERY_PASSWORD "408915" CACHE STRING
    "Password the service sets on recovery; shared with the service and shown to the user")

set(NORVEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/src/core/common/BuildSettings.h.in ${NORVEL_GENERATED_DIR}/core/common/BuildSettings.h @ONLY)
