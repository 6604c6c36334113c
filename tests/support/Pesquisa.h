#pragma once

#include "framework/PesquisaGlobal.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

namespace korva::test {

// Answers the next global search as a buyer: types `palavra` (when given),
// searches, lists the `colunaLista` (else `coluna`) of its rows into `linhas`
// (when given) and chooses the row whose `coluna` is `valor`.
inline void escolheNaPesquisa(const QString& coluna, const QVariant& valor, const QString& palavra = {},
                              QStringList* linhas = nullptr, const QString& colunaLista = {})
{
    platform::ui::ModalDriver::push([=](platform::ui::Form& p) {
        auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobal&>(p);
        if (!palavra.isEmpty()) pesquisa.Word_Search->SetText(palavra);
        pesquisa.B_Pesquisa->Click();
        if (linhas) {
            const QString lista = colunaLista.isEmpty() ? coluna : colunaLista;
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next())
                *linhas << pesquisa.Query.FieldByName(lista).AsString();
        }
        ASSERT_TRUE(pesquisa.Query.Locate(coluna, valor)) << coluna.toStdString();
        pesquisa.B_OK->Click();
    });
}

// What the search dialog that `abre` opens starts on: the dialog, its search
// column (from 1) and operator; for the plain dialog whether it searches by a
// typed word and the column it returns (from 1). The search is cancelled.
struct PesquisaAberta {
    QString dialogo;
    int coluna = 0;
    QString operador;
    bool porPalavra = false;
    int resultado = 0;
};
inline PesquisaAberta pesquisaAberta(const std::function<void()>& abre)
{
    PesquisaAberta vista;
    platform::ui::ModalDriver::push([&vista](platform::ui::Form& p) {
        vista.dialogo = p.objectName();
        if (auto* o = dynamic_cast<framework::TF_PesquisaGlobalOperador*>(&p)) {
            vista.coluna = o->ComboBox1->currentIndex() + 1;
            vista.operador = o->ComboBox2->Text();
        } else if (auto* g = dynamic_cast<framework::TF_PesquisaGlobal*>(&p)) {
            vista.porPalavra = g->WordSearch;
            vista.resultado = g->ResultField;
        }
        dynamic_cast<framework::TF_PesquisaGlobalBase&>(p).B_Cancela->Click();
    });
    abre();
    QApplication::processEvents();
    return vista;
}

} // namespace korva::test
