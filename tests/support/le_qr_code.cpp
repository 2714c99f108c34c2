/*
 * Saves the picture as a temporary PNG and returns zbarimg's trimmed output with only QR decoding
 * on; if the reader fails, the text is empty.
 */
#include "le_qr_code.h"

#include <QProcess>
#include <QTemporaryDir>

QString LeQrCode(const QPixmap& figura) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("qr.png");
    figura.save(arquivo);
    QProcess leitor;
    leitor.start("zbarimg", {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", arquivo});
    leitor.waitForFinished(20000);
    return QString::fromUtf8(leitor.readAllStandardOutput()).trimmed();
}
