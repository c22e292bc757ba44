#pragma once

#include <QJsonDocument>
#include <QString>

#include <functional>

// The outcome of one REST call, handed once to the caller's callback on the GUI thread.
struct ApiResponse {
    // No network error and an HTTP status from 200 to 299.
    bool ok = false;
    // The HTTP status; 0 when no HTTP reply arrived (refused, time-out, abort).
    int status = 0;
    // The body as JSON; null when the body is empty or not JSON.
    QJsonDocument doc;
    // Empty when ok; else the body's "error" text, else the network layer's text.
    QString error;
};

using ApiCallback = std::function<void(const ApiResponse&)>;
