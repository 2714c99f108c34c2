/*
 * Helpers for driver tests: hex text to bytes and back, the message of a driver exception, and a
 * printer whose sends land in `enviados`, which Enviado joins and empties.
 */
#include "impressora_teste.h"

#include "posprinter/comum/pos_printer_exception.h"

#include <iomanip>
#include <sstream>

QByteArray H(const char* hex) {
    QByteArray bytes;
    std::istringstream in(hex);
    std::string par;
    while (in >> par) {
        // Each whitespace-separated token is read in base 16, so "1B 61 01" gives three bytes; a
        // token that is not hex makes std::stoi throw.
        bytes.append(static_cast<char>(std::stoi(par, nullptr, 16)));
    }
    return bytes;
}

QString MensagemDoDriver(const std::function<void()>& f) {
    try {
        f();
    } catch (const EPosPrinterException& e) {
        return e.Mensagem();
    }
    return "(no error)";
}

std::string EmHex(const QByteArray& bytes) {
    return bytes.toHex(' ').toUpper().toStdString();
}

ImpressoraTeste::ImpressoraTeste(TPosPrinterModelo modelo, bool jaInicializada) {
    p.SetModelo(modelo);
    p.SetPorta("NULL");
    // No-op waits and sends marked as handled keep the driver away from the port.
    p.Aguardar = [](int) {};
    p.OnEnviarStringDevice = [this](const QByteArray& bytes, bool& tratado) {
        enviados << bytes;
        tratado = true;
    };
    p.Ativar();
    p.Inicializada = jaInicializada;
}

QByteArray ImpressoraTeste::Imprime(const QStringList& linhas) {
    for (const QString& l : linhas) {
        p.Buffer.Add(l);
    }
    p.Imprimir();
    return Enviado();
}

QByteArray ImpressoraTeste::Enviado() {
    QByteArray tudo;
    for (const auto& e : enviados) {
        tudo += e;
    }
    enviados.clear();
    return tudo;
}
