pragma Singleton
import QtQml

// The REST client: no page calls it.
FakeBase {}
