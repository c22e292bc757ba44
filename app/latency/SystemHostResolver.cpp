/*
 * Looks the name up asynchronously and passes on just the addresses, without the lookup's error.
 */
#include "latency/SystemHostResolver.h"

#include <QHostInfo>

void SystemHostResolver::resolve(const QString& host, QObject* receiver, Callback done)
{
    QHostInfo::lookupHost(host, receiver,
                          [done = std::move(done)](const QHostInfo& info) { done(info.addresses()); });
}
