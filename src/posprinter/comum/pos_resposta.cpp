// What a printer answers, read and shown: values of its information lines, bytes for the log.
#include "pos_resposta.h"

#include <utility>

// Matching is case-sensitive, and the first matching line wins: "Firmware=1.2" gives "1.2" for
// nome "Firmware".
QString ValorInfo(const QStringList& info, const QString& nome) {
    for (const QString& linha : info) {
        if (linha.startsWith(nome + "=")) {
            return linha.mid(nome.size() + 1);
        }
    }
    return {};
}

QByteArray LegivelParaLog(const QByteArray& texto) {
    // These are the control bytes shown by name; any other byte below 32, and any byte from 127
    // up, is shown by its decimal number.
    static const std::pair<int, const char*> nomes[] = {
        {0, "[NUL]"},  {1, "[SOH]"},  {2, "[STX]"}, {3, "[ETX]"}, {5, "[ENQ]"}, {6, "[ACK]"},
        {8, "[BS]"},   {9, "[TAB]"},  {10, "[LF]"}, {12, "[FF]"}, {13, "[CR]"}, {17, "[WAK]"},
        {21, "[NAK]"}, {27, "[ESC]"}, {28, "[FS]"}, {29, "[GS]"}};
    QByteArray r;
    for (char c : texto) {
        const int b = static_cast<unsigned char>(c);
        const char* nome = nullptr;
        // This is a linear search of the name table for each input byte.
        for (const auto& [valor, texto] : nomes) {
            if (valor == b) {
                nome = texto;
                break;
            }
        }
        if (nome) {
            r += nome;
        } else if (b >= 32 && b <= 126) {
            r += c;
        } else {
            // For example 0x1B 0x40 0x04 is shown as "[ESC]@[4]".
            r += "[" + QByteArray::number(b) + "]";
        }
    }
    return r;
}
