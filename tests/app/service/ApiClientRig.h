#pragma once

#include "ServiceStandIn.h"
#include "SettingsSandbox.h"
#include "service/ApiClient.h"
#include "settings/AppConfig.h"

#include <QMetaType>
#include <QString>
#include <QTest>

#include <arpa/inet.h>
#include <memory>
#include <optional>
#include <sys/socket.h>

Q_DECLARE_METATYPE(ScriptedReply)

// One REST client pointed at one service stand-in, its settings in the
// sandbox's folder.
class ClientRig {
public:
    static inline const QString Path = QStringLiteral("/api/thing");
    static constexpr int ReplyWaitMs = 15000;

    explicit ClientRig(const SettingsSandbox& sandbox, const QString& baseUrl = {})
    {
        const bool isListening = m_server.listen();
        Q_ASSERT(isListening);
        qputenv("QUORVEL_API_URL", (baseUrl.isEmpty() ? m_server.baseUrl() : baseUrl).toUtf8());
        m_config = std::make_unique<AppConfig>(sandbox.path(QStringLiteral("autostart")));
        qunsetenv("QUORVEL_API_URL");
        m_client = std::make_unique<ApiClient>(m_config.get());
    }

    ServiceStandIn& server() { return m_server; }
    ApiClient& client() { return *m_client; }
    void destroyClient() { m_client.reset(); }

    // Sends through the given call and waits for its one callback.
    template <typename Send>
    std::optional<ApiResponse> await(Send send)
    {
        std::optional<ApiResponse> response;
        send([&response](const ApiResponse& r) { response = r; });
        if (!QTest::qWaitFor([&response] { return response.has_value(); }, ReplyWaitMs))
            return std::nullopt;
        return response;
    }

    std::optional<ApiResponse> get(const QString& path = Path)
    {
        return await([this, &path](ApiCallback cb) { m_client->get(path, std::move(cb)); });
    }

private:
    ServiceStandIn m_server;
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<ApiClient> m_client;
};

// A loopback port bound and never listened on, held for the whole run: a
// connection to it is refused, and no server (the rigs' own included) can be
// given the port meanwhile, as one could after a server that listened there
// had closed.
inline QString refusingBaseUrl()
{
    static const int held = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return -1;
        return fd;
    }();
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (held < 0 || ::getsockname(held, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return QString();
    return QStringLiteral("http://127.0.0.1:%1").arg(ntohs(bound.sin_port));
}
