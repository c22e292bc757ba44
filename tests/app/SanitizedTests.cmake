# The application's tests that the sanitized build (QUORVEL_SANITIZE) runs
# under AddressSanitizer and UndefinedBehaviorSanitizer beside the Qt-free
# layers' tests: those that need neither a display nor a QML or JavaScript
# engine, nor the whole program. Qt's own libraries are not instrumented;
# scripts/lsan-qt.supp names the leaks of Qt itself that are let pass.
#
# Left out, with the reason:
#   a display (QGuiApplication or a window): tst_theme, tst_gamefilter,
#     tst_gamemodel, tst_quickaccess, tst_gameassets, tst_crashreports,
#     tst_relaywiring, tst_routewiring, tst_routesview, and the "gui" and "e2e"
#     tests;
#   a QML or JavaScript engine: tst_applanguage, tst_apiclient_script;
#   the whole program or its entry harness (window, QML, every library):
#     tst_entry, tst_instance_otheruser, tst_boost_wiring, tst_route_netns, tst_window_tour,
#     tst_signin_restart, tst_update_endtoend, tst_deepclean_e2e, and the
#     screenshot tests;
#   a bus of its own and a stand-in daemon on it: tst_gamemode,
#     tst_adminpromptcheck, tst_adminprompt_polkit (QtDBus and the bus library have not been run under the sanitizers
#     here, and Qt's own leaks there are not yet known to lsan-qt.supp);
#   a crash on purpose, which the sanitizer's own handler would take over:
#     tst_crashhandler;
#   a case that fails in this build without any report, not yet understood:
#     tst_capturecontroller (lateReadyLeavesError through the elevation tool
#     never sees the fake sluicer's late READY);
#   the network-namespace runs of the planner and the proxy
#     (app_tunnel_planning_netns_test, app_tunnel_proxy_netns_test), whose
#     application side is covered by tst_tunnelplanner and tst_gametcpproxy.
set(QUORVEL_SANITIZED_APP_TESTS
    # common, settings, service, account, shell
    tst_ipv4text tst_hextext tst_momenttext tst_translatabletext tst_appclock tst_appconfig tst_apiclient tst_debugreporter tst_deviceidentity
    tst_presence tst_authcontroller
    tst_sessionstore tst_appshell tst_cachednetworkfactory tst_legacymigration tst_quitsignalnotifier
    # games
    tst_catalogfile tst_countries tst_detectorcatalogue tst_gamedetector tst_gameprofiles tst_gamesearch
    tst_searchtext tst_steamlibrary tst_gamesuggestions
    # latency, relays, tickets, relaystream, tcpproxy
    tst_latencyprobes tst_latencyprobes_netns tst_pingengine tst_pingmoderule tst_routechoice tst_routemodel
    tst_routerules tst_routescanner tst_relayprobe tst_ticketmanager tst_tunnelrecords tst_streamprotocol
    tst_gametcpproxy tst_gametcpproxy_queryowner tst_gametcpproxy_stream
    # sluicer, history
    tst_capturepieces tst_helpercontract tst_helperpipe tst_helperpipe_otheruser tst_helpertexts tst_helperwatch
    tst_runfile tst_historymodel
    # session, gameserver
    tst_connectioncontroller tst_entryrelaychoice tst_sessionstatistics tst_sessiontunnelrequest
    tst_tunneldenialtext tst_tunnelplanner tst_autoconnect tst_directprobes tst_gamefollow tst_gamelink
    tst_gameregions tst_gametarget
    # routesview
    tst_routeselection tst_routelegs tst_pingcomparison tst_routecontrol tst_matchfigures tst_connectionpath
    tst_rankedroutes tst_gameserverdetails tst_recentgames
    # boost
    tst_systemboost tst_pccleaner tst_boostcontroller tst_deepcleanmode tst_deepclean_race tst_boostprocesses
    # updates, diagnostics
    tst_idleresume tst_updatecontroller tst_updatemanifest tst_updatesignatures tst_bugreporter tst_networkinfo
    tst_processreport
)
