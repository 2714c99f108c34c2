#pragma once

#include "banco_teste.h"
#include "servidor_proprio.h"

#include <gtest/gtest.h>

// A test against a server of its own, which it stops to make an outage and starts again; the
// server is back at the end, for the test database to be dropped.
class ComServidorProprio : public testing::Test {
protected:
    void TearDown() override {
        if (parado_) {
            servidor.Inicia();
        }
    }
    void para() {
        servidor.Para();
        parado_ = true;
    }
    void inicia() {
        servidor.Inicia();
        parado_ = false;
    }

    ServidorProprio servidor;
    BancoTeste banco{servidor.Dados()};

private:
    bool parado_ = false;
};
