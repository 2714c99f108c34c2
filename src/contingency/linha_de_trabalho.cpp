/*
 * Keeps one QObject living in a private QThread. Executa queues jobs to that object, Conta queues
 * callbacks to an object in the creating thread, and Encerra runs a last job in the thread, blocks
 * until it is done, then stops the thread.
 */
#include "linha_de_trabalho.h"

LinhaDeTrabalho::LinhaDeTrabalho() {
    trabalhador_.moveToThread(&linha_);
    linha_.start();
}

void LinhaDeTrabalho::Encerra(const std::function<void()>& fim) {
    QMetaObject::invokeMethod(
        &trabalhador_,
        [this, &fim] {
            fim();
            trabalhador_.moveToThread(contexto_.thread());  // dies with its owner
        },
        Qt::BlockingQueuedConnection);
    linha_.quit();
    linha_.wait();
}

void LinhaDeTrabalho::Executa(std::function<void()> tarefa) {
    QMetaObject::invokeMethod(&trabalhador_, std::move(tarefa), Qt::QueuedConnection);
}

void LinhaDeTrabalho::Conta(std::function<void()> aviso) {
    QMetaObject::invokeMethod(&contexto_, std::move(aviso), Qt::QueuedConnection);
}
