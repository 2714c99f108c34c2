#pragma once

#include <QString>
#include <stdexcept>

// A run of pdv-lumira-banco that stops: `mensagem` in the technician's words (printed after the
// command's name), and the exit status.
class ErroInstalacao : public std::runtime_error {
public:
    explicit ErroInstalacao(const QString& mensagem, int status = 1)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem), status_(status) {}
    const QString& Mensagem() const { return mensagem_; }
    int Status() const { return status_; }
    // The help follows the message (an unknown option).
    bool ComUso = false;

private:
    QString mensagem_;
    int status_;
};
