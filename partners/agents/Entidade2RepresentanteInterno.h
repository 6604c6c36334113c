#pragma once

// What the agent form's own files share: the program tag of its statements,
// its two plain questions and the pieces of its assignment lists.
#include "platform/db/DataSet.h"
#include "platform/ui/Dialogs.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace korva::partners {
struct ListaAgente;
class TF_Entidade2_Representante;
}

namespace korva::partners::agente {

namespace ui = platform::ui;

inline const QString kTag = QStringLiteral("/* PRG #4379 */");

inline bool confirma(const QString& m)
{
    return ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes;
}

inline void informa(const QString& m)
{
    ui::Dialogs::MessageBox(m, QStringLiteral("Informação"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

// A list row whose item is already the agent's refuses the post (the message said).
void recusaRepetido(platform::db::DataSet& q, const char* campo, const QString& tabela, const QString& mensagem);
// Key (from its sequence) and agent code of a new list row.
std::function<void(platform::db::DataSet&)> novaLinhaLista(TF_Entidade2_Representante& f, const char* chave, const QString& sequencia);
// The writes of a list whose link holds the key, the agent and the item columns.
void declaraEscrita(ListaAgente& l, const QString& tabela, const QString& chave, const QStringList& colunas, bool altera);
// "Adicionar Todas": every item of the source without a link for the agent.
QString sqlTodas(const QString& tabela, const QString& chave, const QString& sequencia, const QString& item, const QString& origem,
                 const QString& extras = {}, const QString& valoresExtras = {});
// What the agent does not have yet of a source, for the searches.
QString naoVinculado(const QString& tabela, const QString& item, const QString& alias);

} // namespace korva::partners::agente
