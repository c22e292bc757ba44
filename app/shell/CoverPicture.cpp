/*
 * Draws one picture as a rounded tile with zoom, sheen, frosted band and shade. A new source or a
 * wider item leads to load(), which finds the picture in the CoverImages cache or decodes it on a
 * pool thread, after a network fetch where the address is remote. The result comes back to the GUI
 * thread through take(), and paint() composes the layers. m_request numbers the loads so that a
 * late result is dropped, and m_band keeps the blurred strip until the art, the item's size or the
 * band's height changes.
 */
#include "shell/CoverPicture.h"

#include "shell/CoverImages.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQmlFile>
#include <QQuickWindow>
#include <QThreadPool>

#include <cmath>

namespace {

// Sizes are rounded up to these steps, so a layout settling a few pixels at a
// time decodes a picture once and the cache holds few sizes of it.
constexpr int DecodeStep = 64;

// The sheen: a band twice and a bit the item's width, rotated across its top.
constexpr qreal SheenWidth = 2.2;
constexpr qreal SheenHeight = 0.55;
constexpr qreal SheenAngle = -28;
constexpr qreal SheenTop = -0.35;

const QColor BandTint = QColor::fromRgbF(0.04f, 0.05f, 0.08f, 0.42f);
const QColor BandEdge = QColor::fromRgbF(1, 1, 1, 0.18f);
const QColor ShadeColour = QColor(0x05, 0x06, 0x0a);

// The result is at least one step: 130 gives 192, and 0 gives 64.
int stepUp(qreal pixels)
{
    return qMax(DecodeStep, int(std::ceil(pixels / DecodeStep)) * DecodeStep);
}

} // namespace

CoverPicture::CoverPicture(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The look setters all signal through lookChanged, so this one connection repaints for them.
    connect(this, &CoverPicture::lookChanged, this, [this] { update(); });
}

CoverPicture::~CoverPicture()
{
    if (QNetworkReply* reply = m_reply.data()) {
        // Its end, which an abort signals at once, answers nothing any more.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void CoverPicture::setSource(const QUrl& source)
{
    if (m_source == source)
        return;
    m_source = source;
    m_art = QImage();
    m_band = QImage();
    m_requestedWidth = 0;
    emit sourceChanged();
    if (isComponentComplete())
        load();
    update();
}

void CoverPicture::setLook(qreal& field, qreal value)
{
    // qFuzzyCompare() compares relatively and finds nothing but 0 close to 0, so both sides are
    // shifted by 1.
    if (qFuzzyCompare(field + 1, value + 1))
        return;
    field = value;
    emit lookChanged();
}

void CoverPicture::setRadius(qreal radius) { setLook(m_radius, radius); }
void CoverPicture::setZoom(qreal zoom) { setLook(m_zoom, zoom); }
void CoverPicture::setArtOpacity(qreal opacity) { setLook(m_artOpacity, opacity); }
void CoverPicture::setSheenX(qreal x) { setLook(m_sheenX, x); }
void CoverPicture::setSheenOpacity(qreal opacity) { setLook(m_sheenOpacity, opacity); }
void CoverPicture::setShade(qreal shade) { setLook(m_shade, shade); }

void CoverPicture::setBandHeight(qreal height)
{
    if (qFuzzyCompare(m_bandHeight + 1, height + 1))
        return;
    // The strip is cut to the band's height, so the next paint() has to build it anew.
    m_band = QImage();
    setLook(m_bandHeight, height);
}

void CoverPicture::setBase(const QColor& base)
{
    if (m_base == base)
        return;
    m_base = base;
    emit lookChanged();
}

void CoverPicture::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void CoverPicture::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    // setSource() and geometryChange() start no load before this point, so the values set during
    // creation lead to one load, not several.
    load();
}

void CoverPicture::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    m_band = QImage();
    // A first size, or a larger tile than the picture was asked for, which
    // needs it sharper.
    if (isComponentComplete() && !m_source.isEmpty() && decodeWidth() > m_requestedWidth)
        load();
}

int CoverPicture::decodeWidth() const
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return stepUp(width() * ratio);
}

void CoverPicture::load()
{
    if (QNetworkReply* reply = m_reply.data()) {
        // Its end, which an abort signals at once, answers nothing any more.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // A decode already in the pool cannot be called back; the new number makes its result stale.
    const quint64 request = ++m_request;
    // Stays 0 while the item has no area. decodeWidth() is at least 64, so the next size change
    // calls load() again.
    m_requestedWidth = 0;
    if (m_source.isEmpty() || width() <= 0 || height() <= 0) {
        setStatus(m_source.isEmpty() ? Null : Loading);
        return;
    }
    const int targetWidth = decodeWidth();
    m_requestedWidth = targetWidth;
    // The height follows the item's shape from the stepped width: 200x300 at ratio 1 gives
    // 256x384.
    const QSize target(targetWidth, stepUp(targetWidth * height() / width()));
    const QString key = CoverImages::keyFor(m_source.toString(), target);
    const QImage known = CoverImages::cached(key);
    if (!known.isNull()) {
        take(known);
        return;
    }
    // Ready is kept so that the present picture stays drawn while a sharper one loads. After a
    // source change m_art is empty, which paint() tests as well.
    if (m_status != Ready)
        setStatus(Loading);
    const QPointer<CoverPicture> self(this);
    const QUrl source = m_source;
    const auto decodeOffThread = [self, request, key, target, source](const QByteArray& bytes) {
        QThreadPool::globalInstance()->start([=] {
            const QImage art = CoverImages::decode(QQmlFile::urlToLocalFileOrQrc(source), bytes, target);
            // Kept before the check for staleness, so a decode that outlives its item still serves
            // the next one that asks for the key.
            CoverImages::keep(key, art);
            // The item may be destroyed during the decode, so it is looked at only back on the GUI
            // thread, where it cannot vanish between the check and the use.
            QMetaObject::invokeMethod(qApp, [=] {
                CoverPicture* picture = self.data();
                if (picture == nullptr || picture->m_request != request)
                    return;
                if (art.isNull()) {
                    qmlWarning(picture) << "Cannot open: " << source.toString();
                    picture->setStatus(Error);
                    return;
                }
                picture->take(art);
            });
        });
    };
    if (QQmlFile::isLocalFile(m_source) || m_source.scheme() == QLatin1String("qrc")) {
        // Without bytes, decode() opens the path itself, so the file is read on the pool thread
        // too.
        decodeOffThread({});
        return;
    }
    QQmlEngine* engine = qmlEngine(this);
    QNetworkAccessManager* network = engine ? engine->networkAccessManager() : nullptr;
    if (!network) {
        setStatus(Error);
        return;
    }
    m_reply = network->get(QNetworkRequest(m_source));
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply, decodeOffThread] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            // A cancelled request says nothing about the picture, so the status stays as it is.
            if (reply->error() != QNetworkReply::OperationCanceledError) {
                qmlWarning(this) << "Cannot open: " << m_source.toString() << ": " << reply->errorString();
                setStatus(Error);
            }
            return;
        }
        // The reply belongs to this thread: it is read here and only its bytes go to the pool.
        decodeOffThread(reply->readAll());
    });
}

void CoverPicture::take(const QImage& art)
{
    m_art = art;
    m_band = QImage();
    setStatus(Ready);
    update();
}

void CoverPicture::paint(QPainter* painter)
{
    const QSizeF size = this->size();
    if (size.isEmpty())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Everything is drawn square first and cut to the corners in one
    // antialiased fill: QPainter's clip has hard edges.
    QImage layers((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // From here p works in item units: a 200x300 item at ratio 2 has 400x600 pixels behind it.
    layers.setDevicePixelRatio(ratio);
    layers.fill(m_base);
    QPainter p(&layers);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    const QRectF whole(QPointF(0, 0), size);
    const bool ready = m_status == Ready && !m_art.isNull();
    if (ready) {
        p.save();
        p.setOpacity(m_artOpacity);
        // Scaling happens about the origin, so the centre is moved there and back; the zoom then
        // grows evenly from the middle.
        p.translate(whole.center());
        p.scale(m_zoom, m_zoom);
        p.translate(-whole.center());
        p.drawImage(whole, m_art, CoverImages::cropFor(m_art.size(), size));
        p.restore();
    }

    if (m_sheenOpacity > 0) {
        const QSizeF sheen(size.width() * SheenWidth, size.height() * SheenHeight);
        p.save();
        p.setOpacity(m_sheenOpacity);
        // The origin goes to the sheen's middle, so it turns about its own centre. For a 200x300
        // item it measures 440x165 and, before the turn, starts 57.75 above the top.
        p.translate(m_sheenX + sheen.width() / 2, SheenTop * sheen.height() + sheen.height() / 2);
        p.rotate(SheenAngle);
        QLinearGradient gradient(0, -sheen.height() / 2, 0, sheen.height() / 2);
        gradient.setColorAt(0.0, QColor::fromRgbF(1, 1, 1, 0.20f));
        gradient.setColorAt(0.55, QColor::fromRgbF(1, 1, 1, 0.04f));
        gradient.setColorAt(1.0, Qt::transparent);
        p.fillRect(QRectF(-sheen.width() / 2, -sheen.height() / 2, sheen.width(), sheen.height()), gradient);
        p.restore();
    }

    if (m_bandHeight > 0) {
        const QRectF band(0, size.height() - m_bandHeight, size.width(), m_bandHeight);
        // Built at the first paint that needs it, from the art without its zoom, so animating the
        // zoom or the sheen does not repeat the blur.
        if (ready && m_band.isNull())
            m_band = CoverImages::frostedStrip(m_art, size, m_bandHeight);
        if (ready)
            p.drawImage(band, m_band);
        p.fillRect(band, BandTint);
        p.fillRect(QRectF(0, band.top(), size.width(), 1), BandEdge);
    }

    // Drawn last, so it darkens the band and the sheen along with the art.
    if (m_shade > 0) {
        p.setOpacity(m_shade);
        p.fillRect(whole, ShadeColour);
    }
    // Painting must end before the brush takes the image, so that the two can share its pixels.
    p.end();

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QBrush brush(layers);
    // Brings the layer's pixels back to item units: at ratio 2, 400 pixels cover 200 units.
    brush.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter->setBrush(brush);
    painter->drawRoundedRect(whole, m_radius, m_radius);
}
