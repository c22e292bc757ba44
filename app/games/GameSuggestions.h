#pragma once

#include <QObject>
#include <QString>

class ApiClient;

// Asks the team for a game the catalogue lacks: each suggestion is one POST of
// {"name", "search", "note"} to the service, the search and note only when
// they are not empty. Every suggestion sent gets a number, and its outcome
// comes back once, by `answered` with that number, so a page can tell the
// reply to its latest request from an older one's. GUI thread only.
class GameSuggestions : public QObject {
    Q_OBJECT

public:
    static constexpr char Path[] = "/api/games/suggestions";
    // The service refuses a shorter name.
    static constexpr int MinNameLength = 2;

    // Without a client nothing is sent.
    explicit GameSuggestions(ApiClient* api, QObject* parent = nullptr);

    // The texts are trimmed. Returns the suggestion's number, or -1 when the
    // name is too short (or there is no client) and nothing was sent.
    Q_INVOKABLE int suggest(const QString& name, const QString& search, const QString& note);

Q_SIGNALS:
    // error is empty when ok; else the service's own error text, else the
    // network's.
    void answered(int request, bool ok, const QString& error);

private:
    ApiClient* m_api = nullptr;
    int m_lastRequest = 0;
};
