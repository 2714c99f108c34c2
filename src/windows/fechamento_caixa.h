#pragma once

#include "modelo.h"
#include "turno/turno_caixa.h"

#include <functional>
#include <map>
#include <optional>

class QLineEdit;
class QTableWidget;

// "FECHAMENTO DE CAIXA": the blind count. The cashier types what is in the drawer per counted
// tender and what stays for tomorrow ("FICA NO CAIXA"), Enter moving to the next, without seeing
// what is expected; Enter on the last shows, per tender type, "ESPERADO", "CONTADO" and
// "DIFERENÇA". F9 confirms ("Encerrar o caixa?"); Esc leaves without closing. Each comparison
// shown is a count of its own (Confere records it): once the expected amounts are seen, typing
// again is a recount beside the first, never a change of it. Opened on an earlier count
// (`anterior`), the window shows it with its comparison at once.
class TfrmFechamentoCaixa : public TfrmModelo {
    Q_OBJECT
public:
    using Confere =
        std::function<std::vector<LinhaFechamento>(const std::map<QString, Dinheiro>& contados)>;
    TfrmFechamentoCaixa(Conexao& conexao, Dialogos& dialogos, Confere confere,
                        const std::optional<std::map<QString, Dinheiro>>& anterior = std::nullopt,
                        QWidget* pai = nullptr);

    std::map<QString, QLineEdit*> Contados;  // by tender type
    QLineEdit* edtFicaNoCaixa;
    QTableWidget* grdConferencia;

    // After F9 and "Sim": the count as compared, and what stays in the drawer.
    std::vector<LinhaFechamento> Linhas;
    Dinheiro FicaNoCaixa;
    bool Confirmado = false;

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;

private:
    void mostraConferencia();
    Confere confere_;
};
