#pragma once

#include <QImage>
#include <QString>

// The country flags the relay list shows: the public-domain flags of the
// distribution's iso-flags package, trimmed to the painted flag and scaled to
// the width the interface draws them at. Kosovo, which the package lacks, is
// drawn here.
class FlagImages {
public:
    static constexpr int Width = 80;

    explicit FlagImages(const QString& sourceFolder);

    // A null image when the package holds no flag for the code.
    QImage flagFor(const QString& code) const;

private:
    QImage scaled(const QImage& source) const;
    QImage kosovo() const;

    QString m_sourceFolder;
};
