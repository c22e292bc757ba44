# The divert layer: sluicer's capture of the game's packets on Linux, in place
# of the WinDivert driver (netfilter rules, an NFQUEUE queue, a marked raw
# socket and a TUN device, and ctnetlink for the answers' conntrack entries).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUORVEL_NETFILTER REQUIRED IMPORTED_TARGET libnetfilter_queue libnetfilter_conntrack)
target_sources(quorvel_platform PRIVATE
    ConnectionTracking.h
    ConnectionTracking_linux.cpp
    DivertFilter.h
    DivertFilter_linux.cpp
    DivertHandle.h
    DivertHandle_linux.cpp
    DivertQueue.h
    DivertQueue_linux.cpp
    DivertRules.h
    DivertRules_linux.cpp
    PacketChecksums.h
    PacketChecksums_linux.cpp
    PacketInjector.h
    PacketInjector_linux.cpp
)
target_link_libraries(quorvel_platform PRIVATE PkgConfig::QUORVEL_NETFILTER)
