#pragma once

#include <QPixmap>
#include <QString>

// The text a QR code drawn on the screen carries, read as a phone would (zbarimg); empty when
// none can be read.
QString LeQrCode(const QPixmap& figura);
