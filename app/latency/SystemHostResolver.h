#pragma once

#include "latency/HostResolver.h"

// The system's resolver, through QHostInfo.
class SystemHostResolver final : public HostResolver {
public:
    void resolve(const QString& host, QObject* receiver, Callback done) override;
};
