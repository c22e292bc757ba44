/*
 * Turns a TunnelRequest into sluicer's argument list, leaving out options whose value is empty or
 * not positive. Each value follows its option as a separate element, so a folder name with spaces
 * needs no quoting.
 */
#include "sluicer/HelperArguments.h"

namespace {

void addWhenSet(QStringList& arguments, const QString& option, const QString& value)
{
    if (!value.isEmpty())
        arguments << option << value;
}

void addTcpOptions(QStringList& arguments, const TunnelRequest& request)
{
    // Without TCP ranges the ports and the reset flag are dropped too, even when the request has
    // them set.
    if (request.tcpRanges.isEmpty())
        return;
    arguments << QStringLiteral("--tcp-ranges") << request.tcpRanges;
    // Zero or less means no port: 0 adds nothing, 51821 adds "--tcp-proxy-port" and "51821".
    if (request.tcpProxyPort > 0)
        arguments << QStringLiteral("--tcp-proxy-port") << QString::number(request.tcpProxyPort);
    if (request.tcpQueryPort > 0)
        arguments << QStringLiteral("--tcp-query-port") << QString::number(request.tcpQueryPort);
    if (request.tcpResetExisting)
        arguments << QStringLiteral("--tcp-reset-existing");
}

} // namespace

QStringList helperArguments(const TunnelRequest& request)
{
    QStringList arguments;
    addWhenSet(arguments, QStringLiteral("--pipe"), request.pipeName);
    addWhenSet(arguments, QStringLiteral("--ranges"), request.udpRanges);
    addWhenSet(arguments, QStringLiteral("--process"), request.processes);
    addWhenSet(arguments, QStringLiteral("--process-dir"), request.processDirs);
    if (request.processStrict && !(request.processes.isEmpty() && request.processDirs.isEmpty()))
        arguments << QStringLiteral("--process-strict");
    addTcpOptions(arguments, request);
    addWhenSet(arguments, QStringLiteral("--status-file"), request.statusFile);
    addWhenSet(arguments, QStringLiteral("--stats-file"), request.statsFile);
    if (request.parentPid > 0)
        arguments << QStringLiteral("--parent-pid") << QString::number(request.parentPid);
    return arguments;
}
