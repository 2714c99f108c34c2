#pragma once

#include <QObject>
#include <QThread>

#include <functional>

// A thread of its own for work that must not hold the window: jobs run there in order, and what
// they find is handed back to the thread that created this object.
class LinhaDeTrabalho {
public:
    LinhaDeTrabalho();
    // Runs `fim` in the thread (to let go of what lives there), then ends it.
    void Encerra(const std::function<void()>& fim);
    void Executa(std::function<void()> tarefa);
    void Conta(std::function<void()> aviso);

private:
    QObject contexto_;  // in the creating thread
    QThread linha_;
    QObject trabalhador_;  // runs in linha_
};
