#pragma once

#include <QString>
#include <stdexcept>

class QSqlError;

// A statement or a connection attempt refused by the server, in the register's words; the
// server's own (English) text is kept for the technician's log.
class ErroBanco : public std::runtime_error {
public:
    explicit ErroBanco(const QString& mensagem, int codigo = 0, const QString& original = {})
        : std::runtime_error(mensagem.toStdString()),
          mensagem_(mensagem),
          original_(original),
          codigo_(codigo) {}
    // The server's error (its number, its text; the driver's when the server gave none) in the
    // register's words.
    static ErroBanco De(const QSqlError& erro);
    static ErroBanco De(int codigo, const QString& texto);
    const QString& Mensagem() const { return mensagem_; }
    // The server's own text, when the message is not it.
    const QString& Original() const { return original_; }
    // For a log line: the message, the number and, at the end, the server's own text, each
    // without the values they quote (a customer's CPF in "Duplicate entry '…'", a password).
    QString ParaLog() const;
    // `texto` with every quoted value ('…', "…") replaced by '?': for the log.
    static QString SemValores(QString texto);
    // What an error number of the server means, in the register's words (empty when unknown).
    static QString EmPalavrasDoCaixa(int codigo);
    // The server's error number (1054 unknown column, 2006 server gone, ...); 0 when none.
    int Codigo() const { return codigo_; }
    // The server could not be reached or the connection was lost (not a refusal of the
    // statement): an outage, never "not found". A running register's account refused
    // (ContaRecusada) is one too.
    bool SemConexao() const { return contaRecusada_ || DeConexao(codigo_); }
    // The server refused the account (its user or password).
    bool AcessoNegado() const { return codigo_ == 1045 || codigo_ == 1698; }
    // The server refused a running register's account when it connected again (its password
    // changed, or the account now requires TLS that the register was not told to use): the
    // register goes on as through an outage until its settings file is right.
    static ErroBanco RecusaDaConta(const QString& mensagem, const ErroBanco& recusa, bool exigeTls);
    bool ContaRecusada() const { return contaRecusada_; }
    // The refusal was for want of TLS, not of the password.
    bool ExigeTls() const { return exigeTls_; }
    static bool DeConexao(int codigo);

private:
    QString mensagem_;
    QString original_;
    int codigo_;
    bool contaRecusada_ = false;
    bool exigeTls_ = false;
};
