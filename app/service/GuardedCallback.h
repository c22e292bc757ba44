#pragma once

#include "service/ApiResponse.h"

#include <QObject>
#include <QPointer>

#include <utility>

// A reply callback that runs only while its receiver still exists: a reply
// may finish after the object that asked for it was destroyed.
template <typename Receiver, typename Handler>
ApiCallback guardedCallback(Receiver* receiver, Handler handler)
{
    return [guard = QPointer<Receiver>(receiver), handler = std::move(handler)](const ApiResponse& response) {
        if (guard)
            handler(response);
    };
}
