/*
 * Holds the table of scale protocols, looks one up by name and parses the answer both entries
 * share: a framed, fixed-width field that holds either grams or a repeated state letter.
 */
#include "protocolo_balanca.h"

namespace {

constexpr char kEnq = '\x05';
constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';

// STX, `digitos` characters, ETX: the digits are the grams; a field of one repeated letter is a
// state of the scale.
LeituraBalanca stxDigitosEtx(const QByteArray& resposta, int digitos) {
    using S = LeituraBalanca::Situacao;
    // For PADRAO the frame is exactly 7 bytes: STX, "01234", ETX. A partial or longer answer is
    // Invalida.
    if (resposta.size() != digitos + 2 || resposta.front() != kStx || resposta.back() != kEtx) {
        return {S::Invalida, 0};
    }
    const QByteArray campo = resposta.mid(1, digitos);
    // True only when every byte of the field is that letter. "IIIIS" matches no state and then
    // fails the digit check.
    const auto repete = [&campo](char c) { return campo.count(c) == campo.size(); };
    if (repete('I')) {
        return {S::Instavel, 0};
    }
    if (repete('S')) {
        return {S::Sobrecarga, 0};
    }
    if (repete('N')) {
        return {S::Negativo, 0};
    }
    for (const char c : campo) {
        if (c < '0' || c > '9') {
            return {S::Invalida, 0};
        }
    }
    // Only digits reach this line: "01234" gives 1234 grams.
    return {S::Estavel, campo.toInt()};
}

}  // namespace

const std::vector<ProtocoloBalanca>& ProtocolosBalanca() {
    // Built once, so the pointers ProtocoloBalancaPorNome returns stay valid for the program's
    // life.
    static const std::vector<ProtocoloBalanca> protocolos{
        {QStringLiteral("PADRAO"), QByteArray(1, kEnq), kEtx,
         [](const QByteArray& r) { return stxDigitosEtx(r, 5); }},
        {QStringLiteral("SEIS"), QByteArray(1, kEnq), kEtx,
         [](const QByteArray& r) { return stxDigitosEtx(r, 6); }},
    };
    return protocolos;
}

const ProtocoloBalanca* ProtocoloBalancaPorNome(const QString& nome) {
    const QString procurado = nome.trimmed();
    if (procurado.isEmpty()) {
        // A blank name counts as empty after trimming.
        return &ProtocolosBalanca().front();
    }
    for (const ProtocoloBalanca& p : ProtocolosBalanca()) {
        if (p.nome.compare(procurado, Qt::CaseInsensitive) == 0) {
            return &p;
        }
    }
    return nullptr;
}
