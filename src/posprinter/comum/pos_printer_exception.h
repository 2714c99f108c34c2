#pragma once

#include <QString>
#include <stdexcept>

// Every failure of the printer driver, with its message in the driver's words.
class EPosPrinterException : public std::runtime_error {
public:
    explicit EPosPrinterException(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& Mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};
