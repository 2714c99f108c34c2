#pragma once

#include <QString>
#include <stdexcept>

class QSqlError;

// A statement or a connection attempt refused by the server; the message is the server's own.
class ErroBanco : public std::runtime_error {
public:
    explicit ErroBanco(const QString& mensagem, int codigo = 0)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem), codigo_(codigo) {}
    // The server's own text (the driver's when the server gave none) and error number.
    static ErroBanco De(const QSqlError& erro);
    const QString& Mensagem() const { return mensagem_; }
    // The server's error number (1054 unknown column, 2006 server gone, ...); 0 when none.
    int Codigo() const { return codigo_; }
    // The server could not be reached or the connection was lost (not a refusal of the
    // statement): an outage, never "not found".
    bool SemConexao() const { return DeConexao(codigo_); }
    static bool DeConexao(int codigo);

private:
    QString mensagem_;
    int codigo_;
};
