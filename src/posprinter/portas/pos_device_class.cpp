/*
 * Gives each device type its name and holds the do-nothing port. That port only records the name
 * on connect, always reports itself online, reads nothing and drops what it is given.
 */
#include "pos_device_class.h"

QString NomeTipoDispositivo(TPosDeviceType tipo) {
    static const char* nomes[] = {"dtNenhum",     "dtFile", "dtSerial", "dtParallel", "dtTCP",
                                  "dtRawPrinter", "dtHook", "dtUSB",    "dtBlueTooth"};
    // The name is picked by the enum's ordinal, so this array must follow the order of
    // TPosDeviceType.
    return QString::fromLatin1(nomes[static_cast<int>(tipo)]);
}

// --- the do-nothing port -----------------------------------------------------------------------

void TPosDeviceClass::Conectar(const QString& porta, int) {
    porta_ = porta;
}
void TPosDeviceClass::Desconectar(bool) {}
bool TPosDeviceClass::EmLinha(int) {
    return true;
}
int TPosDeviceClass::BytesParaLer() {
    return 0;
}
void TPosDeviceClass::EnviaString(const QByteArray&) {}
QByteArray TPosDeviceClass::LeString(int, int, int) {
    return {};
}
void TPosDeviceClass::Limpar() {
    // Drains by reading with 10 ms time-outs until a read comes back empty, at most 1000 rounds;
    // on the base port the first read is empty, so it stops at once.
    for (int i = 0; i < 1000 && !LeString(10, 0, -1).isEmpty(); ++i) {
    }
}
