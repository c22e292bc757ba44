/*
 * Judges a request by its exit path alone and registers the tunnel records with Qt's meta-type
 * system.
 */
#include "tickets/TunnelRequest.h"

bool isPathValid(const TunnelRequest& request)
{
    return isPathValid(request.exit);
}

void registerTunnelRecordTypes()
{
    qRegisterMetaType<TunnelTicket>("TunnelTicket");
    qRegisterMetaType<QList<TunnelTicket>>("QList<TunnelTicket>");
    qRegisterMetaType<TunnelPath>("TunnelPath");
    qRegisterMetaType<TunnelRequest>("TunnelRequest");
}
