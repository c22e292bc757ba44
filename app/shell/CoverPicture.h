#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>

class QNetworkReply;

// A game's art as the window draws it: cropped to fill the item, cut to
// rounded corners with soft edges, with an optional sheen, frosted band and
// press shade, all inside the corners. Drawn with QPainter, so it looks the
// same on every scene graph (the software one has no shader effects) and a
// still picture asks for no frame. The art is decoded once at the size it is
// drawn and shared by every item that shows it; the band's blur is made from
// that decoded picture, so it is there whenever the art is.
class CoverPicture : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY lookChanged)
    Q_PROPERTY(QColor base READ base WRITE setBase NOTIFY lookChanged)
    Q_PROPERTY(qreal zoom READ zoom WRITE setZoom NOTIFY lookChanged)
    Q_PROPERTY(qreal artOpacity READ artOpacity WRITE setArtOpacity NOTIFY lookChanged)
    Q_PROPERTY(qreal sheenX READ sheenX WRITE setSheenX NOTIFY lookChanged)
    Q_PROPERTY(qreal sheenOpacity READ sheenOpacity WRITE setSheenOpacity NOTIFY lookChanged)
    Q_PROPERTY(qreal bandHeight READ bandHeight WRITE setBandHeight NOTIFY lookChanged)
    Q_PROPERTY(qreal shade READ shade WRITE setShade NOTIFY lookChanged)

public:
    // As Image's, so the pages read them the same way.
    enum Status { Null, Ready, Loading, Error };
    Q_ENUM(Status)

    explicit CoverPicture(QQuickItem* parent = nullptr);
    ~CoverPicture() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    Status status() const { return m_status; }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor base() const { return m_base; }
    void setBase(const QColor& base);
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    qreal artOpacity() const { return m_artOpacity; }
    void setArtOpacity(qreal opacity);
    // The sheen's left edge in item pixels; no sheen at opacity 0.
    qreal sheenX() const { return m_sheenX; }
    void setSheenX(qreal x);
    qreal sheenOpacity() const { return m_sheenOpacity; }
    void setSheenOpacity(qreal opacity);
    // The frosted band along the bottom; none at 0.
    qreal bandHeight() const { return m_bandHeight; }
    void setBandHeight(qreal height);
    qreal shade() const { return m_shade; }
    void setShade(qreal shade);

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void statusChanged();
    void lookChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;

private:
    void load();
    void setStatus(Status status);
    void take(const QImage& art);
    void setLook(qreal& field, qreal value);
    int decodeWidth() const;

    QUrl m_source;
    Status m_status = Null;
    qreal m_radius = 0;
    QColor m_base = Qt::transparent;
    qreal m_zoom = 1;
    qreal m_artOpacity = 1;
    qreal m_sheenX = 0;
    qreal m_sheenOpacity = 0;
    qreal m_bandHeight = 0;
    qreal m_shade = 0;
    QImage m_art;
    QImage m_band;
    // The width the picture was last asked for, 0 before the item has a size.
    int m_requestedWidth = 0;
    quint64 m_request = 0;
    QPointer<QNetworkReply> m_reply;
};
