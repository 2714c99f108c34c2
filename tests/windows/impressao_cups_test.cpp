/*
 * Drives the printing window by keys and counts the jobs a local CUPS queue named pagina_teste
 * reports as completed, so each printed copy must show up as a job the scheduler finished. The
 * count is taken before a test and polled after each Escape, because jobs finish some time after
 * the window sends them. Scripted dialog answers decide whether Escape prints and how many copies;
 * other keys and a No answer must leave the count unchanged.
 */
#include "servidor/conexao.h"
#include "support/dialogos_roteirizados.h"
#include "windows/impressao.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QThread>

namespace {

// The jobs the private scheduler finished on the page-printing queue.
int trabalhosConcluidos() {
    QProcess lpstat;
    lpstat.start("lpstat", {"-W", "completed", "-o", "pagina_teste"});
    lpstat.waitForFinished(10000);
    // Completed jobs are listed with ids made of the queue name, a dash and a number, so counting
    // that prefix counts jobs; if lpstat fails or outlasts its 10-second wait, only the output
    // read so far is counted.
    return static_cast<int>(lpstat.readAllStandardOutput().count("pagina_teste-"));
}

// Polls every 100 ms for up to 20 seconds; on a timeout the last, lower count is returned, so the
// assertion shows how many jobs did arrive.
int aguardaTrabalhos(int esperados) {
    QElapsedTimer relogio;
    relogio.start();
    int n = trabalhosConcluidos();
    while (n < esperados && relogio.elapsed() < 20000) {
        QThread::msleep(100);
        n = trabalhosConcluidos();
    }
    return n;
}

TEST(TfrmImpressao, CopiesArriveAsSeparateJobsOnThePagePrinter) {
    Conexao conexao;
    DialogosRoteirizados dialogos;
    const int antes = trabalhosConcluidos();
    struct Caso {
        std::optional<QString> resposta;
        int copias;
    } casos[] = {{"3", 3}, {"2 VIAS", 2}, {"ABC", 1}, {std::nullopt, 1}};
    // Totals are cumulative from the count before the test: with 0 before, the four cases expect
    // 3, 5, 6 and 7 completed jobs.
    int total = antes;
    for (const auto& c : casos) {
        TfrmImpressao janela(conexao, dialogos);
        const int fila = janela.ComboBox1->findText("pagina_teste");
        ASSERT_GE(fila, 0) << "the private scheduler's queues are listed";
        janela.ComboBox1->setCurrentIndex(fila);
        janela.AdicionaLinhas({QString(48, u'-'), "          COMANDA SIMPLES CONFERENCIA"});
        EXPECT_TRUE(janela.Memo1->isReadOnly());
        EXPECT_TRUE(janela.Memo1->font().fixedPitch() ||
                    janela.Memo1->font().styleHint() == QFont::Monospace);
        // Queued before the key press because the window asks during Escape: the Yes first, then
        // the reply to the copies prompt.
        dialogos.RespondeSim();
        dialogos.RespondeEntrada(c.resposta);
        janela.show();
        QTest::keyClick(janela.Memo1, Qt::Key_Escape);
        EXPECT_FALSE(janela.isVisible());
        total += c.copias;
        EXPECT_EQ(aguardaTrabalhos(total), total)
            << c.resposta.value_or("(cancelado)").toStdString();
    }
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join("|").toStdString();
}

TEST(TfrmImpressao, AnyOtherKeyClosesWithoutPrinting) {
    Conexao conexao;
    DialogosRoteirizados dialogos;
    const int antes = trabalhosConcluidos();
    TfrmImpressao janela(conexao, dialogos);
    janela.show();
    QTest::keyClick(janela.Memo1, Qt::Key_A);
    EXPECT_FALSE(janela.isVisible());
    TfrmImpressao outra(conexao, dialogos);
    outra.show();
    dialogos.RespondeNao();
    QTest::keyClick(outra.Memo1, Qt::Key_Escape);
    EXPECT_FALSE(outra.isVisible());
    QThread::msleep(300);
    EXPECT_EQ(trabalhosConcluidos(), antes);
}

}  // namespace
