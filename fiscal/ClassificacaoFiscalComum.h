#pragma once

// What the classification form and the dialogs of its child lists share:
// empty values, messages, the plain global search and the PIS/COFINS searches.
#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Tela.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Dialogs.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace korva::fiscal::comum {


inline void mensagem(const QString& texto, platform::ui::MsgDlgType tipo) { platform::ui::Dialogs::MessageDlg(texto, tipo, platform::ui::mbOK); }

// The plain global search over sql (typed words as :wordsearch), with the
// screen's values bound: the chosen row's column `resultado`, or a null value.
inline QVariant pesquisa(const QString& sql, const QList<QPair<QString, QVariant>>& valores = {}, int resultado = 1)
{
    auto* p = framework::F_PesquisaGlobal;
    p->Query.Close();
    p->Query.SQL().SetText(sql);
    for (const auto& [nome, valor] : valores) p->Query.ParamByName(nome).SetValue(valor);
    p->ResultField = resultado;
    p->WordSearch = true;
    const QVariant v = p->Open();
    return framework::Vazio(v) ? QVariant() : v;
}

inline void editando(platform::db::DataSet& q)
{
    if (!framework::Editando(q)) q.Edit();
}

inline const QString kSituacoesPisCofins = QStringLiteral(
    "SELECT CODIGO_SITUACAO_PIS_COFINS \"Código\", DESCRICAO \"Descrição\"\n"
    "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS\n"
    " WHERE UPPER(DESCRICAO) LIKE :wordsearch\n"
    " ORDER BY CODIGO_SITUACAO_PIS_COFINS");
inline const QString kObservacoes = QStringLiteral(
    "SELECT ID_OBSERVACAO_PIS_COFINS \"Código\", SUBSTR(OBSERVACAO, 1, 250) \"Observação\"\n"
    "  FROM KORVA_FIS.OBSERVACAO_PIS_COFINS\n"
    " WHERE UPPER(OBSERVACAO) LIKE :wordsearch\n"
    " ORDER BY ID_OBSERVACAO_PIS_COFINS");

} // namespace korva::fiscal::comum
