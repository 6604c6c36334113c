#pragma once

#include "framework/PesquisaGlobal.h"
#include "platform/ui/Form.h"

#include <QStringList>
#include <QVariant>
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

} // namespace korva::test
